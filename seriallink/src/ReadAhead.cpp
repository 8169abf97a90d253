/*
 * Serves reads from bytes fetched from the device ahead of need, going to the device only for the
 * part the held bytes cannot cover. Read copies from the held range first. If that falls short, it
 * empties the buffer, runs the hook, and lets ReadDevice finish. ReadDevice either receives
 * straight into the caller's buffer or pulls what is available into m_bytes and hands out the part
 * needed. Each device call records how long it took and when it returned.
 */
#include "ReadAhead.h"

#include "TelegramClock.h"

#include <algorithm>
#include <cstring>

namespace linkwell {

CReadAhead::CReadAhead(CDeviceBase& device, DWORD capacity) : m_device(device), m_bytes(capacity) {}

BOOL CReadAhead::Read(BYTE* out, DWORD count, DWORD* received) {
    // Holding 3 bytes with 10 asked gives 3 from the buffer and 7 from the device.
    const DWORD fromHeld = std::min(count, HeldCount());
    if (fromHeld > 0) {
        std::memcpy(out, Held(), fromHeld);
        m_begin += fromHeld;
    }
    if (fromHeld == count) {
        if (received)
            *received = count;
        return TRUE;
    }
    // Everything held went into `out`: the buffer is empty from here on.
    m_begin = m_end = 0;
    if (m_beforeDeviceRead)
        m_beforeDeviceRead();
    return ReadDevice(out, count, fromHeld, received);
}

BOOL CReadAhead::ReadDevice(BYTE* out, DWORD count, DWORD got, DWORD* received) {
    const DWORD missing = count - got;
    const auto capacity = static_cast<DWORD>(m_bytes.size());
    const ClockAnchor anchor = ClockAnchor::now();
    DWORD arrived = 0;
    BOOL ok = FALSE;
    // Capacity 0, or a remainder larger than the buffer, takes this path.
    if (missing > capacity) {
        // No room to read ahead (always so without a capacity): the device fills `out`.
        ok = m_device.Receive(out + got, missing, &arrived);
        arrived = std::min(arrived, missing);
        got += arrived;
    } else {
        ok = m_device.ReceiveAvailable(m_bytes.data(), missing, capacity, &arrived);
        // Clamped so a larger count from the device cannot push the copy or m_end past the buffer.
        arrived = std::min(arrived, capacity);
        const DWORD take = std::min(arrived, missing);
        std::memcpy(out + got, m_bytes.data(), take);
        got += take;
        // Bytes beyond what was taken stay held for the next Read.
        m_begin = take;
        m_end = arrived;
    }
    m_lastWait = anchor.elapsed();
    m_arrivedAt = anchor.systemTimeAfter(m_lastWait);
    if (received)
        *received = got;
    // Partial data still counts in received, but the result is TRUE only with every byte present.
    return ok && got == count ? TRUE : FALSE;
}

} // namespace linkwell
