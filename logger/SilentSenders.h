#pragma once
// Senders named with --time-limit that have not been heard since receiving started. The
// statistics list only knows senders it has heard, so a device dead from the start would
// never be reported; the logger watches these itself: one that stays silent for its whole
// limit gets a violation line, and another after each further limit, until it is heard.
// From then on its statistics entry carries the limit and the monitor's own rule applies.

#include "linkwell/Types.h"

#include <chrono>
#include <utility>
#include <vector>

namespace logger {

struct SSilentViolation {
    DWORD id = 0;
    int limitMs = 0;
    // Milliseconds since receiving started.
    int elapsedMs = 0;
};

// Single-threaded. Times come from the caller (a steady clock), so tests drive them.
class CSilentSenders {
public:
    using Clock = std::chrono::steady_clock;

    // (sender ID, limit in milliseconds) pairs; a sender named twice keeps its last limit.
    explicit CSilentSenders(const std::vector<std::pair<DWORD, int>>& limits);

    // Receiving started at `at`: every sender's first deadline is one limit later.
    void Start(Clock::time_point at);
    // The sender was heard: it is no longer watched.
    void Heard(DWORD id);
    // The violations due at `now`, in the order the senders were named; each moves that
    // sender's deadline one limit further. Nothing before Start.
    std::vector<SSilentViolation> Due(Clock::time_point now);

private:
    struct SWatched {
        DWORD id;
        int limitMs;
        Clock::time_point deadline;
        bool heard = false;
    };
    std::vector<SWatched> m_watched;
    Clock::time_point m_start{};
    bool m_started = false;
};

} // namespace logger
