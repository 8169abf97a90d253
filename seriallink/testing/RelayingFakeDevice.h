#pragma once

#include "FakeDevice.h"

#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A fake that stands for a port relaying the frames of several receivers (a site): each
// frame is fed with the name of the receiver that heard it, and GetRelayedFrameReceiver
// names the receiver of the frame whose first bytes the last Receive delivered. Like such
// back ends it does not read ahead (the base's ReceiveAvailable). Thread-safe as CFakeDevice.
class CRelayingFakeDevice : public CFakeDevice {
public:
    using CFakeDevice::CFakeDevice;

    void FeedFrom(const std::string& receiver, const std::vector<BYTE>& frame) {
        {
            std::lock_guard lock(m_namesLock);
            m_frames.emplace_back(frame.size(), receiver);
        }
        Feed(frame);
    }

    BOOL Receive(BYTE* data, DWORD count, DWORD* received) override {
        // The frame is known only once its bytes came: a read may start before they arrive.
        const BOOL ok = CFakeDevice::Receive(data, count, received);
        std::lock_guard lock(m_namesLock);
        while (!m_frames.empty() && m_offset >= m_frames.front().first) {
            m_offset -= m_frames.front().first;
            m_frames.pop_front();
        }
        if (*received > 0 && !m_frames.empty())
            m_current = m_frames.front().second;
        m_offset += *received;
        return ok;
    }
    BOOL ReceiveAvailable(BYTE* data, DWORD minimum, DWORD capacity, DWORD* received) override {
        return CDeviceBase::ReceiveAvailable(data, minimum, capacity, received);
    }
    BOOL GetRelayedFrameReceiver(std::string* receiver) override {
        std::lock_guard lock(m_namesLock);
        if (m_current.empty())
            return FALSE;
        *receiver = m_current;
        return TRUE;
    }

private:
    std::mutex m_namesLock;
    std::deque<std::pair<size_t, std::string>> m_frames; // size and receiver, oldest first
    size_t m_offset = 0;                                 // bytes of the front frame read
    std::string m_current;
};
