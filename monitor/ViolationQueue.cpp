/*
 * A first-in, first-out queue of violation records behind one mutex, so pushing, popping, removing
 * by entry number and clearing may come from different threads.
 */
#include "monitor/ViolationQueue.h"

#include <algorithm>

namespace monitor {

void CViolationQueue::Push(const StatEntry& entry) {
    std::lock_guard lock(m_lock);
    m_records.push_back(entry);
}

bool CViolationQueue::Pop(StatEntry& out) {
    std::lock_guard lock(m_lock);
    if (m_records.empty())
        return false;
    out = std::move(m_records.front());
    m_records.pop_front();
    return true;
}

void CViolationQueue::RemoveEntry(int number) {
    std::lock_guard lock(m_lock);
    // Removes every record with that number, not just the first one.
    std::erase_if(m_records, [number](const StatEntry& e) { return e.m_number == number; });
}

void CViolationQueue::Clear() {
    std::lock_guard lock(m_lock);
    m_records.clear();
}

std::size_t CViolationQueue::Size() const {
    std::lock_guard lock(m_lock);
    return m_records.size();
}

} // namespace monitor
