#pragma once

#include "linkwell/DeviceBase.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

// A device back end for tests and fuzzing: bytes fed by the test arrive in Receive, bytes
// sent are recorded. Receive waits up to the read timeout (real time) for missing bytes and
// then fails with 302 like a serial port whose read timed out, counting what arrived.
// Thread-safe: a test thread feeds while the receiving thread reads.
class CFakeDevice : public CDeviceBase {
public:
    static constexpr UINT ERR_TIMEOUT = 302;
    static constexpr UINT ERR_PORT_GONE = 405; // 400 + EIO
    static constexpr UINT ERR_NO_DEVICE = 402; // 400 + ENOENT

    explicit CFakeDevice(DWORD readTimeoutMs = 20) : m_readTimeout(readTimeoutMs) {}

    void Feed(const std::vector<BYTE>& bytes);
    void Feed(const BYTE* bytes, size_t count);
    // Makes `bytes` arrive when the read number `read` (counting from 1) begins, so that a
    // test can split a frame across reads without depending on timing.
    void FeedAtRead(size_t read, const std::vector<BYTE>& bytes);
    // From now on every read fails at once, as on an unplugged adapter.
    void Unplug();
    // While unplugged Open fails (the path is gone); after Replug it succeeds again and the
    // port works as before.
    void SetUnpluggedOpenFails(bool fails);
    void Replug();
    size_t OpenCalls() const;
    std::vector<BYTE> Sent() const;
    size_t ReceiveCalls() const;
    size_t Pending() const;

    BOOL FormatErrorMsg(UINT code, std::string& text) override;
    BOOL Open(const std::string& port, CParamList* params) override;
    BOOL Close() override;
    BOOL EnumParam(CParamList* params) override;
    BOOL EnumPorts(CStringArray& ports) override;
    BOOL Send(const BYTE* data, DWORD count) override;
    BOOL Receive(BYTE* data, DWORD count, DWORD* received) override;
    // Hands out up to `capacity` of the bytes fed, waiting only for the first `minimum`.
    BOOL ReceiveAvailable(BYTE* data, DWORD minimum, DWORD capacity, DWORD* received) override;
    BOOL IsFuncSupported(DWORD id) override;
    BOOL CallFunction(DWORD id, void* args) override;
    BOOL IsDeviceOpen() override;
    BOOL IsPortLost() override;
    DWORD GetReadTimeout() override { return m_readTimeout; }

private:
    BOOL ReceiveRange(BYTE* data, DWORD count, DWORD capacity, DWORD* received);

    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<BYTE> m_input;
    std::vector<BYTE> m_sent;
    std::vector<std::pair<size_t, std::vector<BYTE>>> m_scheduled;
    DWORD m_readTimeout;
    size_t m_receiveCalls = 0;
    bool m_open = false;
    bool m_lost = false;
    bool m_unplugged = false;
    bool m_unpluggedOpenFails = true;
    size_t m_openCalls = 0;
};
