#pragma once

#include "ft2232sim/SimFt2232.h"

#include "WaitClock.h"
#include "linkwell/D2xxTypes.h"
#include "linkwell/Types.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// The USB bus as the simulated driver sees it: the listed channels, the simulated chips
// behind them, the open handles, failures switched on by a test and a log of the calls.
// CSimD2xxApi forwards every driver call here; several driver objects (several back ends)
// may share one bus, and a channel can be open through one handle at a time.
//
// Threads: every call is thread-safe.
class CSimUsbBus {
public:
    enum class Call {
        ListDevices,
        CreateDeviceInfoList,
        GetDeviceInfoList,
        OpenEx,
        Close,
        SetBitMode,
        SetLatencyTimer,
        SetTimeouts,
        GetQueueStatus,
        Read,
        Write,
        Purge,
        EeRead,
        EeProgram,
        CyclePort,
    };
    // One driver call with its main arguments (mask and mode, latency, timeouts, purge
    // mask, byte count; 0 where there is none).
    struct CallRecord {
        Call call;
        DWORD arg1;
        DWORD arg2;
    };

    // Lists an FT2232 as two channels, `serial` + "A" and `serial` + "B" (type 4, USB id
    // 0x04036010). Channel A is the returned simulated chip; channel B is listed only and
    // cannot be opened. `clock` times the chip's read delay and line events.
    std::shared_ptr<CSimFt2232> AddFt2232(const std::string& serial,
                                          std::shared_ptr<CWaitClock> clock = nullptr);
    // Lists a channel that cannot be opened (another FTDI chip, say).
    void AddListedDevice(const d2xx::DeviceInfoNode& node);
    // While set, the call fails with STATUS_IO_ERROR (OpenEx with STATUS_DEVICE_NOT_FOUND).
    void SetFailing(Call call, bool failing);
    // Runs `hook` at every call of that kind on an open handle, after the call is logged
    // and before the chip carries it out, on the caller's thread and outside the bus lock
    // (it may drive the chip, e.g. to let the module act at that very moment). An empty
    // function removes the hook.
    using CallHook = std::function<void(const CallRecord&)>;
    void SetCallHook(Call call, CallHook hook);
    std::vector<CallRecord> Calls() const;
    void ClearCalls();
    std::size_t OpenHandleCount() const;

    // --- driver side, as CD2xxApi
    d2xx::Status ListDevices(DWORD* count);
    d2xx::Status CreateDeviceInfoList(DWORD* count);
    d2xx::Status GetDeviceInfoList(d2xx::DeviceInfoNode* list, DWORD* count);
    d2xx::Status OpenEx(const char* serialNumber, d2xx::Handle* handle);
    d2xx::Status Close(d2xx::Handle handle);
    d2xx::Status SetBitMode(d2xx::Handle handle, BYTE mask, BYTE mode);
    d2xx::Status SetLatencyTimer(d2xx::Handle handle, BYTE milliseconds);
    d2xx::Status SetTimeouts(d2xx::Handle handle, DWORD readMs, DWORD writeMs);
    d2xx::Status GetQueueStatus(d2xx::Handle handle, DWORD* bytesWaiting);
    d2xx::Status Read(d2xx::Handle handle, void* buffer, DWORD count, DWORD* done);
    d2xx::Status Write(d2xx::Handle handle, const void* buffer, DWORD count, DWORD* done);
    d2xx::Status Purge(d2xx::Handle handle, DWORD mask);
    d2xx::Status EeRead(d2xx::Handle handle, d2xx::ProgramData* data);
    d2xx::Status EeProgram(d2xx::Handle handle, d2xx::ProgramData* data);
    d2xx::Status CyclePort(d2xx::Handle handle);

private:
    struct Listed {
        d2xx::DeviceInfoNode node;
        std::shared_ptr<CSimFt2232> chip; // null: listed only
    };
    struct OpenHandle {
        std::size_t listed;
        std::shared_ptr<CSimFt2232> chip;
    };

    // Logs the call and tells whether it is switched to fail.
    bool EnterLocked(Call call, DWORD arg1 = 0, DWORD arg2 = 0);
    // The chip behind an open handle, or null; logs the call and applies the failure switch
    // (*failing) on the way.
    std::shared_ptr<CSimFt2232> Chip(d2xx::Handle handle, Call call, bool* failing, DWORD arg1 = 0,
                                     DWORD arg2 = 0);

    mutable std::mutex m_lock;
    std::vector<Listed> m_listed;
    std::vector<d2xx::DeviceInfoNode> m_snapshot;
    std::vector<std::unique_ptr<OpenHandle>> m_open;
    std::set<Call> m_failing;
    std::map<Call, CallHook> m_hooks;
    std::vector<CallRecord> m_calls;
};
