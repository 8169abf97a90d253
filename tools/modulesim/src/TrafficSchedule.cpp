#include "modulesim/TrafficSchedule.h"

#include "modulesim/FrameBuilder.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace modulesim {

using namespace std::chrono_literals;

namespace {

constexpr auto SENDER_STAGGER = 100ms; // the senders' first telegrams spread out
constexpr auto CATCH_UP_LIMIT = 1s;    // a schedule further behind starts afresh
constexpr int MAX_SUBTELEGRAMS = 3;

} // namespace

TrafficSchedule::TrafficSchedule(const SimulatorOptions& options, std::vector<ReplayEntry> replay)
    : m_subtelegrams(options.mode == ModuleMode::ReceiverWithSubtelegrams),
      m_replayLoop(options.replayLoop),
      m_injector(options.checksumErrorRate, options.framingErrorRate), m_rng(options.seed),
      m_replay(std::move(replay)) {
    for (const SenderConfig& s : options.senders)
        m_senders.emplace_back(s);
    m_due.assign(m_senders.size(), Clock::time_point::max());
    m_pause.assign(m_senders.size(), 0ms);
}

void TrafficSchedule::restart(Clock::time_point now) {
    for (size_t i = 0; i < m_senders.size(); ++i) {
        m_senders[i].restart();
        m_due[i] = now + SENDER_STAGGER * static_cast<int>(i);
    }
    m_replayIndex = 0;
    m_replayFinished = false;
    m_replayDue = m_replay.empty() ? Clock::time_point::max() : now + m_replay.front().delay;
    m_taken = SIZE_MAX;
}

TrafficSchedule::Clock::time_point TrafficSchedule::nextDue() const {
    Clock::time_point earliest = m_replayFinished ? Clock::time_point::max() : m_replayDue;
    for (const auto& due : m_due)
        earliest = std::min(earliest, due);
    return earliest;
}

TrafficSchedule::Frame TrafficSchedule::take() {
    // The earliest source; on a tie the senders in their order, then the replay.
    size_t pick = SIZE_MAX;
    Clock::time_point earliest = Clock::time_point::max();
    for (size_t i = 0; i < m_senders.size(); ++i) {
        if (m_due[i] < earliest) {
            earliest = m_due[i];
            pick = i;
        }
    }
    if (!m_replayFinished && m_replayDue < earliest)
        pick = m_senders.size();
    if (pick == SIZE_MAX)
        throw std::logic_error("TrafficSchedule::take with nothing to send");
    m_taken = pick;

    if (pick == m_senders.size())
        return {m_replay[m_replayIndex].bytes, FrameFault::None, 0};

    const RadioTelegram t = m_senders[pick].next(m_rng, m_pause[pick]);
    const auto count = static_cast<BYTE>(
        m_subtelegrams ? std::uniform_int_distribution<int>(1, MAX_SUBTELEGRAMS)(m_rng) : 1);
    Frame frame{buildRadioFrame(t, m_subtelegrams, count), FrameFault::None, t.id};
    frame.fault = m_injector.apply(frame.bytes, m_rng);
    return frame;
}

void TrafficSchedule::sent(Clock::time_point now) {
    const size_t taken = std::exchange(m_taken, SIZE_MAX);
    if (taken < m_senders.size()) {
        const auto next = m_due[taken] + m_pause[taken];
        m_due[taken] = next < now - CATCH_UP_LIMIT ? now : next;
    } else if (taken == m_senders.size()) {
        if (++m_replayIndex == m_replay.size()) {
            m_replayIndex = 0;
            if (!m_replayLoop) {
                m_replayFinished = true;
                m_replayDue = Clock::time_point::max();
                return;
            }
        }
        m_replayDue = now + m_replay[m_replayIndex].delay;
    }
}

} // namespace modulesim
