#pragma once

#include "ft2232sim/SpiFrameSource.h"

#include <deque>
#include <mutex>
#include <vector>

// A first-in first-out queue of frames; Push may be called from any thread.
class CQueuedFrameSource final : public CSpiFrameSource {
public:
    void Push(std::vector<BYTE> frame);
    std::size_t Size() const;
    bool NextFrame(std::vector<BYTE>& frame) override;

private:
    mutable std::mutex m_lock;
    std::deque<std::vector<BYTE>> m_frames;
};
