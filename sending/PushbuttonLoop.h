#pragma once

#include "sending/SendLoop.h"

#include "linkwell/Types.h"

#include <cstdint>

namespace sending {

// The pushbutton loop: presses and releases by turns, each after its own waiting time, on
// two timers. Every press and every release counts as one telegram. Not synchronised.
class CPushbuttonLoop {
public:
    static constexpr UINT kTimerPush = 5000;    // waiting to press
    static constexpr UINT kTimerRelease = 5001; // waiting to release

    // The timer to start and how long it runs.
    struct STimer {
        UINT id = 0;
        std::uint32_t intervalMs = 0;
    };
    struct SStep {
        bool stop = false;  // the count ran out: clear the loop box
        bool press = false; // otherwise: press (true) or release (false) now
        STimer next;        // then start this timer
    };

    // Both waiting times must be at least 100 ms.
    static bool Accepts(std::uint32_t timeBeforePushMs, std::uint32_t timeBeforeReleaseMs);

    // Starts the loop with the button's current state: a pressed button is released first.
    STimer Start(bool pushed, std::uint32_t timeBeforePushMs, std::uint32_t timeBeforeReleaseMs,
                 std::int64_t number);
    void Stop() { m_count.Stop(); }
    // One tick of the timer `timerId` (which the caller has stopped).
    SStep Tick(UINT timerId);

    bool Running() const { return m_count.Running(); }
    bool Counted() const { return m_count.Counted(); }
    std::int64_t Remaining() const { return m_count.Remaining(); }

private:
    CSendLoop m_count;
    std::uint32_t m_beforePush = 0;
    std::uint32_t m_beforeRelease = 0;
};

} // namespace sending
