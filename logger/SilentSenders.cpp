/*
 * Watches the named senders from Start on: Heard marks a sender as heard for good, and each Due
 * call reports every unheard sender whose deadline has passed, then moves that deadline one limit
 * past the time of the call.
 */
#include "logger/SilentSenders.h"

#include <algorithm>
#include <climits>

namespace logger {

CSilentSenders::CSilentSenders(const std::vector<std::pair<DWORD, int>>& limits) {
    // A repeated ID overwrites the kept limit; a first mention with a limit of zero or less is not
    // watched.
    for (const auto& [id, limit] : limits) {
        const auto same = [id = id](const SWatched& w) { return w.id == id; };
        if (const auto it = std::find_if(m_watched.begin(), m_watched.end(), same);
            it != m_watched.end())
            it->limitMs = limit;
        else if (limit > 0)
            m_watched.push_back({id, limit, {}});
    }
}

void CSilentSenders::Start(Clock::time_point at) {
    m_start = at;
    m_started = true;
    for (SWatched& w : m_watched)
        w.deadline = at + std::chrono::milliseconds(w.limitMs);
}

void CSilentSenders::Heard(DWORD id) {
    for (SWatched& w : m_watched)
        if (w.id == id)
            w.heard = true;
}

std::vector<SSilentViolation> CSilentSenders::Due(Clock::time_point now) {
    std::vector<SSilentViolation> due;
    if (!m_started)
        return due;
    for (SWatched& w : m_watched) {
        // A violation is due only after the deadline: with a limit of 5000 from t0 it is reported
        // at t0+5001 with elapsedMs 5001, and the next deadline becomes t0+10001.
        if (w.heard || now <= w.deadline)
            continue;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - m_start).count();
        due.push_back({w.id, w.limitMs, static_cast<int>(std::min<long long>(elapsed, INT_MAX))});
        // As the monitor counts a silent sender: the next limit runs from this violation.
        w.deadline = now + std::chrono::milliseconds(w.limitMs);
    }
    return due;
}

} // namespace logger
