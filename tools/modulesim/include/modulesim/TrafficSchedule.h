#pragma once

#include "modulesim/ErrorInjector.h"
#include "modulesim/ReplayFile.h"
#include "modulesim/SimulatorOptions.h"
#include "modulesim/VirtualSender.h"

#include <chrono>
#include <random>
#include <vector>

namespace modulesim {

// Decides which spontaneous frame goes out next and when: the virtual senders' telegrams
// (with the chosen faults) or the lines of a replay file. Deterministic for a given seed;
// knows nothing of ports or threads. Not synchronised: one thread at a time.
class TrafficSchedule {
public:
    using Clock = std::chrono::steady_clock;

    struct Frame {
        std::vector<BYTE> bytes;
        FrameFault fault = FrameFault::None;
        DWORD senderId = 0; // 0 for a replay line
    };

    // `replay` is played in Replay mode (options.senders is empty there).
    TrafficSchedule(const SimulatorOptions& options, std::vector<ReplayEntry> replay);

    // Starts every sequence from the beginning at `now` (a program has just opened the
    // port): senders one after another 100 ms apart, the replay after its first delay.
    void restart(Clock::time_point now);

    // When the next frame is due; Clock::time_point::max() when nothing is left to send.
    Clock::time_point nextDue() const;

    // Builds the frame that is due next. Follow it with sent() once it is written.
    Frame take();

    // The frame from take() went out at `now`: plans the next one of its source. A sender
    // keeps its rhythm (a schedule more than a second behind starts afresh at `now`); a
    // replay line's delay counts from `now`.
    void sent(Clock::time_point now);

    // The last line of a non-looping replay has been sent.
    bool replayFinished() const { return m_replayFinished; }

private:
    bool m_subtelegrams;
    bool m_replayLoop;
    ErrorInjector m_injector;
    std::mt19937 m_rng;
    std::vector<VirtualSender> m_senders;
    std::vector<Clock::time_point> m_due;
    std::vector<std::chrono::milliseconds> m_pause; // after each sender's last telegram
    std::vector<ReplayEntry> m_replay;
    size_t m_replayIndex = 0;
    Clock::time_point m_replayDue = Clock::time_point::max();
    bool m_replayFinished = false;
    size_t m_taken = SIZE_MAX; // sender index, m_senders.size() for the replay
};

} // namespace modulesim
