/*
 * Implements the test device. Feed and FeedAtRead queue input, Send records output, and
 * ReceiveRange serves reads from the queue under one mutex. A condition variable wakes a waiting
 * read when bytes come or the port is lost. Unplug, Replug and Open together decide m_lost, which
 * makes reads fail at once.
 */
#include "FakeDevice.h"

#include <algorithm>
#include <chrono>

void CFakeDevice::Feed(const std::vector<BYTE>& bytes) {
    Feed(bytes.data(), bytes.size());
}

// Notifies after the lock is released, so the woken reader can take the mutex straight away.
void CFakeDevice::Feed(const BYTE* bytes, size_t count) {
    {
        std::lock_guard lock(m_lock);
        m_input.insert(m_input.end(), bytes, bytes + count);
    }
    m_arrived.notify_all();
}

// Scheduled bytes wake nobody. ReceiveRange appends them when its call counter reaches `read`, and
// because the counter only grows, each entry is used at most once.
void CFakeDevice::FeedAtRead(size_t read, const std::vector<BYTE>& bytes) {
    std::lock_guard lock(m_lock);
    m_scheduled.emplace_back(read, bytes);
}

void CFakeDevice::Unplug() {
    {
        std::lock_guard lock(m_lock);
        // Both flags are set: m_lost fails reads now, and m_unplugged decides what the next Open
        // does.
        m_lost = true;
        m_unplugged = true;
    }
    m_arrived.notify_all();
}

void CFakeDevice::SetUnpluggedOpenFails(bool fails) {
    std::lock_guard lock(m_lock);
    m_unpluggedOpenFails = fails;
}

void CFakeDevice::Replug() {
    std::lock_guard lock(m_lock);
    // Only the unplugged state is cleared; m_lost stays set until the next successful Open.
    m_unplugged = false;
}

size_t CFakeDevice::OpenCalls() const {
    std::lock_guard lock(m_lock);
    return m_openCalls;
}

std::vector<BYTE> CFakeDevice::Sent() const {
    std::lock_guard lock(m_lock);
    return m_sent;
}

size_t CFakeDevice::ReceiveCalls() const {
    std::lock_guard lock(m_lock);
    return m_receiveCalls;
}

size_t CFakeDevice::Pending() const {
    std::lock_guard lock(m_lock);
    return m_input.size();
}

BOOL CFakeDevice::FormatErrorMsg(UINT code, std::string& text) {
    text = code == ERR_TIMEOUT ? "There was a timeout during operation" : "Unknown error number";
    return TRUE;
}

BOOL CFakeDevice::Open(const std::string& port, CParamList*) {
    m_portName = port;
    std::lock_guard lock(m_lock);
    // Every call is counted, failed ones too.
    ++m_openCalls;
    if (m_unplugged && m_unpluggedOpenFails) {
        SetError(ERR_NO_DEVICE);
        return FALSE;
    }
    m_open = true;
    // Opening while unplugged, with failure turned off, succeeds but leaves a port whose reads
    // fail at once.
    m_lost = m_unplugged;
    return TRUE;
}

BOOL CFakeDevice::Close() {
    std::lock_guard lock(m_lock);
    m_open = false;
    return TRUE;
}

BOOL CFakeDevice::EnumParam(CParamList* params) {
    params->AddParam("RD Timeout Constant", m_readTimeout);
    return TRUE;
}

BOOL CFakeDevice::EnumPorts(CStringArray& ports) {
    ports.emplace_back("fake0");
    return TRUE;
}

BOOL CFakeDevice::Send(const BYTE* data, DWORD count) {
    std::lock_guard lock(m_lock);
    m_sent.insert(m_sent.end(), data, data + count);
    return TRUE;
}

BOOL CFakeDevice::Receive(BYTE* data, DWORD count, DWORD* received) {
    return ReceiveRange(data, count, count, received);
}

BOOL CFakeDevice::ReceiveAvailable(BYTE* data, DWORD minimum, DWORD capacity, DWORD* received) {
    // The wait is for `minimum` bytes; the copy limit is never below it.
    return ReceiveRange(data, minimum, std::max(minimum, capacity), received);
}

BOOL CFakeDevice::ReceiveRange(BYTE* data, DWORD count, DWORD capacity, DWORD* received) {
    std::unique_lock lock(m_lock);
    ++m_receiveCalls;
    // Matching happens after the increment, so FeedAtRead(1, …) lands before the first read waits.
    for (const auto& [read, bytes] : m_scheduled) {
        if (read == m_receiveCalls)
            m_input.insert(m_input.end(), bytes.begin(), bytes.end());
    }
    *received = 0;
    // A lost port fails before any wait and hands out nothing.
    if (m_lost) {
        SetError(ERR_PORT_GONE);
        return FALSE;
    }
    // The wait ends early once enough bytes are queued or the port is lost. On timeout the read
    // goes on with whatever arrived.
    m_arrived.wait_for(lock, std::chrono::milliseconds(m_readTimeout),
                       [&] { return m_lost || m_input.size() >= count; });
    DWORD n = 0;
    // Copies up to `capacity` bytes, which can be more than `count`. Receive passes equal values,
    // so it takes exactly `count`.
    while (n < capacity && !m_input.empty()) {
        data[n++] = m_input.front();
        m_input.pop_front();
    }
    *received = n;
    // A short read still reports its partial bytes. For example, with count 4 and three bytes
    // queued, the read waits the timeout, then returns FALSE with received 3 and ERR_TIMEOUT, or
    // ERR_PORT_GONE if the port was lost meanwhile.
    if (n < count) {
        SetError(m_lost ? ERR_PORT_GONE : ERR_TIMEOUT);
        return FALSE;
    }
    return TRUE;
}

// No extra device functions are offered.
BOOL CFakeDevice::IsFuncSupported(DWORD) {
    return FALSE;
}
BOOL CFakeDevice::CallFunction(DWORD, void*) {
    return FALSE;
}

BOOL CFakeDevice::IsDeviceOpen() {
    std::lock_guard lock(m_lock);
    return m_open ? TRUE : FALSE;
}

BOOL CFakeDevice::IsPortLost() {
    std::lock_guard lock(m_lock);
    return m_lost ? TRUE : FALSE;
}
