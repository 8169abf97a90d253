#pragma once

#include "linkwell/Types.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>

// Deadlines of the devices' Receive and Send, which wait with poll() on the steady clock:
// the serial-style total timeout `constant + multiplier * count` in milliseconds, and the
// poll() timeout that reaches it. Thread affinity: none.
namespace linkwell {

using IoClock = std::chrono::steady_clock;

inline IoClock::time_point IoDeadline(IoClock::time_point start, DWORD constant, DWORD multiplier,
                                      DWORD count) {
    using std::chrono::milliseconds;
    const auto total = static_cast<std::uint64_t>(constant) +
                       static_cast<std::uint64_t>(multiplier) * static_cast<std::uint64_t>(count);
    return start + milliseconds(static_cast<milliseconds::rep>(total));
}

// Rounded up so that a wait never ends just before its deadline and then spins.
inline int PollTimeoutUntil(IoClock::time_point until, IoClock::time_point now) {
    if (until <= now)
        return 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    return static_cast<int>(std::min<decltype(left)>(left, INT_MAX));
}

} // namespace linkwell
