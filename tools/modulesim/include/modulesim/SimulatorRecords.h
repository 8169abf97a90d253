#pragma once

#include "modulesim/ErrorInjector.h"

#include "linkwell/Types.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace modulesim {

// A frame the PC wrote, byte-exact, with the time it was read.
struct RecordedFrame {
    std::vector<BYTE> bytes;
    std::chrono::steady_clock::time_point at;
};

// A spontaneous frame (virtual sender or replay line) as it went onto the line.
struct EmittedFrame {
    std::vector<BYTE> bytes; // exactly the bytes written, faults included
    std::chrono::steady_clock::time_point at;
    FrameFault fault = FrameFault::None;
    DWORD senderId = 0; // 0 for replay lines
};

struct SimulatorStats {
    std::uint64_t framesEmitted = 0; // spontaneous frames written, faulty ones included
    std::uint64_t checksumErrorsInjected = 0;
    std::uint64_t framingErrorsInjected = 0;
    std::uint64_t framesNotSent = 0;  // write given up (time-out, port closed meanwhile)
    std::uint64_t framesReceived = 0; // frames from the PC
    std::uint64_t answersSent = 0;
    std::uint64_t bytesDiscarded = 0;         // bytes from the PC that formed no frame
    std::uint64_t checksumErrorsReceived = 0; // frames from the PC with a wrong checksum
};

// What the simulator has seen and done, shared between its threads and its callers.
// Thread-safe; the waits end early after stopWaiting().
class SimulatorRecords {
public:
    using Clock = std::chrono::steady_clock;

    // Without history only the counters run (frames are not kept).
    explicit SimulatorRecords(bool keepHistory);

    void addReceived(RecordedFrame frame);
    void addEmitted(EmittedFrame frame);
    void countNotSent();
    void countAnswer();
    void setParserCounts(std::uint64_t bytesDiscarded, std::uint64_t checksumErrors);

    // Burst frames: the sequence number of the next one is the number of send times.
    DWORD nextBurstSequence() const;
    void addBurstTime(Clock::time_point at);
    std::vector<Clock::time_point> burstTimes() const;
    void clearBurstTimes();

    void setPeerReady(bool ready);
    void setReplayFinished(bool finished);
    void stopWaiting();

    std::vector<RecordedFrame> received() const;
    void clearReceived();
    std::vector<EmittedFrame> emitted() const;
    SimulatorStats stats() const;
    bool replayFinished() const;

    bool waitForReceived(size_t count, std::chrono::milliseconds timeout) const;
    bool waitForEmitted(size_t count, std::chrono::milliseconds timeout) const;
    bool waitForPeerReady(std::chrono::milliseconds timeout) const;
    bool waitForPeerNotReady(std::chrono::milliseconds timeout) const;

private:
    template <class Pred> bool waitFor(std::chrono::milliseconds timeout, Pred pred) const;

    const bool m_keepHistory;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<RecordedFrame> m_received;
    std::vector<EmittedFrame> m_emitted;
    std::vector<Clock::time_point> m_burstTimes;
    SimulatorStats m_stats;
    bool m_peerReady = false;
    bool m_replayFinished = false;
    bool m_stopped = false;
};

} // namespace modulesim
