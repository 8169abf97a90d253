/*
 * Keeps pushed frames in a deque guarded by one mutex and hands them out oldest first through
 * NextFrame, which moves each frame out once and returns false when none is left.
 */
#include "ft2232sim/QueuedFrameSource.h"

void CQueuedFrameSource::Push(std::vector<BYTE> frame) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_frames.push_back(std::move(frame));
}

std::size_t CQueuedFrameSource::Size() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_frames.size();
}

bool CQueuedFrameSource::NextFrame(std::vector<BYTE>& frame) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_frames.empty()) {
        return false;
    }
    frame = std::move(m_frames.front());
    m_frames.pop_front();
    return true;
}
