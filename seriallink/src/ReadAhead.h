#pragma once

#include "linkwell/DeviceBase.h"
#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace linkwell {

// The frame reader's view of a device: Read behaves like CDeviceBase::Receive (exactly
// `count` bytes within the device's read timeout; on a failure FALSE with the bytes that
// did arrive counted, and consumed), but with a capacity it serves the reads from bytes it
// took from the device ahead of need. A frame is read in pieces (header, then body); once
// a burst has arrived, those pieces cost no device call each: one ReceiveAvailable brings
// in whatever the device holds, up to the capacity.
//
// With capacity 0 every Read is one Receive of the device and nothing is kept between
// reads (synchronous probing, where the port may change between two reads).
//
// Not thread-safe: used by one thread. The device is not owned.
class LINKWELL_EXPORT CReadAhead {
public:
    static constexpr DWORD DEFAULT_CAPACITY = 4096;

    CReadAhead(CDeviceBase& device, DWORD capacity);

    // Called before a Read has to ask the device (and may wait for it), never while the
    // bytes held serve the read. The receiving thread hands its telegrams over here.
    void SetBeforeDeviceRead(std::function<void()> hook) { m_beforeDeviceRead = std::move(hook); }

    BOOL Read(BYTE* out, DWORD count, DWORD* received);

    // Bytes held for later reads, oldest first.
    const BYTE* Held() const { return m_bytes.data() + m_begin; }
    DWORD HeldCount() const { return m_end - m_begin; }

    // When the device call that brought the bytes last handed out returned, as system time
    // (anchored before the call, advanced by the monotonic clock). Every byte still held
    // came with that call too.
    std::chrono::system_clock::time_point ArrivedAt() const { return m_arrivedAt; }
    // How long the last device call took.
    std::chrono::steady_clock::duration LastDeviceWait() const { return m_lastWait; }

private:
    BOOL ReadDevice(BYTE* out, DWORD count, DWORD got, DWORD* received);

    CDeviceBase& m_device;
    std::vector<BYTE> m_bytes; // capacity bytes; [m_begin, m_end) held
    DWORD m_begin = 0;
    DWORD m_end = 0;
    std::chrono::system_clock::time_point m_arrivedAt{};
    std::chrono::steady_clock::duration m_lastWait{};
    std::function<void()> m_beforeDeviceRead;
};

} // namespace linkwell
