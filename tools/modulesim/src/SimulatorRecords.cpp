#include "modulesim/SimulatorRecords.h"

namespace modulesim {

SimulatorRecords::SimulatorRecords(bool keepHistory) : m_keepHistory(keepHistory) {}

template <class Pred>
bool SimulatorRecords::waitFor(std::chrono::milliseconds timeout, Pred pred) const {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, timeout, [&] { return pred() || m_stopped; });
    return pred();
}

void SimulatorRecords::addReceived(RecordedFrame frame) {
    {
        std::lock_guard lock(m_mutex);
        ++m_stats.framesReceived;
        if (m_keepHistory)
            m_received.push_back(std::move(frame));
    }
    m_changed.notify_all();
}

void SimulatorRecords::addEmitted(EmittedFrame frame) {
    {
        std::lock_guard lock(m_mutex);
        ++m_stats.framesEmitted;
        if (frame.fault == FrameFault::ChecksumError)
            ++m_stats.checksumErrorsInjected;
        if (frame.fault == FrameFault::FramingError)
            ++m_stats.framingErrorsInjected;
        if (m_keepHistory)
            m_emitted.push_back(std::move(frame));
    }
    m_changed.notify_all();
}

void SimulatorRecords::countNotSent() {
    std::lock_guard lock(m_mutex);
    ++m_stats.framesNotSent;
}

void SimulatorRecords::countAnswer() {
    std::lock_guard lock(m_mutex);
    ++m_stats.answersSent;
}

void SimulatorRecords::setParserCounts(std::uint64_t bytesDiscarded, std::uint64_t checksumErrors) {
    std::lock_guard lock(m_mutex);
    m_stats.bytesDiscarded = bytesDiscarded;
    m_stats.checksumErrorsReceived = checksumErrors;
}

DWORD SimulatorRecords::nextBurstSequence() const {
    std::lock_guard lock(m_mutex);
    return static_cast<DWORD>(m_burstTimes.size());
}

void SimulatorRecords::addBurstTime(Clock::time_point at) {
    std::lock_guard lock(m_mutex);
    m_burstTimes.push_back(at);
}

std::vector<SimulatorRecords::Clock::time_point> SimulatorRecords::burstTimes() const {
    std::lock_guard lock(m_mutex);
    return m_burstTimes;
}

void SimulatorRecords::clearBurstTimes() {
    std::lock_guard lock(m_mutex);
    m_burstTimes.clear();
}

void SimulatorRecords::setPeerReady(bool ready) {
    {
        std::lock_guard lock(m_mutex);
        m_peerReady = ready;
    }
    m_changed.notify_all();
}

void SimulatorRecords::setReplayFinished(bool finished) {
    {
        std::lock_guard lock(m_mutex);
        m_replayFinished = finished;
    }
    m_changed.notify_all();
}

void SimulatorRecords::stopWaiting() {
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_peerReady = false;
    }
    m_changed.notify_all();
}

std::vector<RecordedFrame> SimulatorRecords::received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

void SimulatorRecords::clearReceived() {
    std::lock_guard lock(m_mutex);
    m_received.clear();
}

std::vector<EmittedFrame> SimulatorRecords::emitted() const {
    std::lock_guard lock(m_mutex);
    return m_emitted;
}

SimulatorStats SimulatorRecords::stats() const {
    std::lock_guard lock(m_mutex);
    return m_stats;
}

bool SimulatorRecords::replayFinished() const {
    std::lock_guard lock(m_mutex);
    return m_replayFinished;
}

bool SimulatorRecords::waitForReceived(size_t count, std::chrono::milliseconds timeout) const {
    return waitFor(timeout, [&] { return m_received.size() >= count; });
}

bool SimulatorRecords::waitForEmitted(size_t count, std::chrono::milliseconds timeout) const {
    return waitFor(timeout, [&] { return m_emitted.size() >= count; });
}

bool SimulatorRecords::waitForPeerReady(std::chrono::milliseconds timeout) const {
    return waitFor(timeout, [&] { return m_peerReady; });
}

bool SimulatorRecords::waitForPeerNotReady(std::chrono::milliseconds timeout) const {
    return waitFor(timeout, [&] { return !m_peerReady; });
}

} // namespace modulesim
