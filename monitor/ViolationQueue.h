#pragma once
// Copies of statistics entries whose statistics line must be refreshed: queued by the
// time-limit scan and by time-limit edits, taken by the receive poll, first in first out.

#include "monitor/StatEntry.h"

#include <deque>
#include <mutex>

namespace monitor {

// Thread-safe: every operation takes the queue's own lock.
class CViolationQueue {
public:
    void Push(const StatEntry& entry);
    // Takes the oldest record into `out`; false (and `out` untouched) when empty.
    bool Pop(StatEntry& out);
    // Drops every queued record of the entry with this m_number.
    void RemoveEntry(int number);
    void Clear();
    std::size_t Size() const;

private:
    mutable std::mutex m_lock;
    std::deque<StatEntry> m_records;
};

} // namespace monitor
