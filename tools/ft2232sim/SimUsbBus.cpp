/*
 * Simulates the driver's view of the USB bus: listed channels, open handles onto them, per-call
 * failure switches and hooks, and a log of every call. Enumeration works from m_listed.
 * CreateDeviceInfoList takes a snapshot that GetDeviceInfoList later copies out, so they are meant
 * to be called in that order. OpenEx turns a listed entry that has a chip into a handle, which is
 * the address of an OpenHandle. Every per-handle call resolves that handle through Chip, which
 * logs the call, reads the failure switch and runs any hook before the call is forwarded to the
 * chip.
 */
#include "ft2232sim/SimUsbBus.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies at most N-1 bytes and always terminates the result, so a 20-byte string written into a
// char[16] field keeps its first 15 bytes.
template <std::size_t N> void CopyString(char (&to)[N], const std::string& from) {
    const std::size_t length = std::min(from.size(), N - 1);
    std::memcpy(to, from.data(), length);
    to[length] = '\0';
}

} // namespace

std::shared_ptr<CSimFt2232> CSimUsbBus::AddFt2232(const std::string& serial,
                                                  std::shared_ptr<CWaitClock> clock) {
    // The chip is built before the bus lock is taken; only the listing needs the lock.
    auto chip = std::make_shared<CSimFt2232>(std::move(clock));
    std::lock_guard<std::mutex> guard(m_lock);
    for (const char channel : {'A', 'B'}) {
        Listed listed;
        listed.node.Type = d2xx::DEVICE_2232C;
        listed.node.ID = d2xx::USB_ID_FT2232;
        // LocId is 0x100 plus the entry's position in the list. The first FT2232 on an empty bus
        // lists as 0x100 (A) and 0x101 (B), and a second one added right after gets 0x102 and
        // 0x103.
        listed.node.LocId = static_cast<DWORD>(0x100 + m_listed.size());
        CopyString(listed.node.SerialNumber, serial + channel);
        CopyString(listed.node.Description, std::string("DLP2232M ") + channel);
        // Only channel A carries the chip; B keeps a null chip, which OpenEx refuses.
        if (channel == 'A') {
            listed.chip = chip;
        }
        m_listed.push_back(listed);
    }
    return chip;
}

void CSimUsbBus::AddListedDevice(const d2xx::DeviceInfoNode& node) {
    std::lock_guard<std::mutex> guard(m_lock);
    // A null chip makes the entry visible to enumeration but never openable.
    m_listed.push_back({node, nullptr});
}

void CSimUsbBus::SetFailing(Call call, bool failing) {
    std::lock_guard<std::mutex> guard(m_lock);
    // m_failing is a set, so switching a call on twice still needs only one switch-off.
    if (failing) {
        m_failing.insert(call);
    } else {
        m_failing.erase(call);
    }
}

std::vector<CSimUsbBus::CallRecord> CSimUsbBus::Calls() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
}

void CSimUsbBus::ClearCalls() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.clear();
}

std::size_t CSimUsbBus::OpenHandleCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_open.size();
}

bool CSimUsbBus::EnterLocked(Call call, DWORD arg1, DWORD arg2) {
    // The call is logged before the failure switch is read, so failed calls still show up in
    // Calls().
    m_calls.push_back({call, arg1, arg2});
    return m_failing.count(call) != 0;
}

void CSimUsbBus::SetCallHook(Call call, CallHook hook) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Each call kind holds at most one hook, and setting another replaces it.
    if (hook) {
        m_hooks[call] = std::move(hook);
    } else {
        m_hooks.erase(call);
    }
}

std::shared_ptr<CSimFt2232> CSimUsbBus::Chip(d2xx::Handle handle, Call call, bool* failing,
                                             DWORD arg1, DWORD arg2) {
    std::shared_ptr<CSimFt2232> chip;
    CallHook hook;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        *failing = EnterLocked(call, arg1, arg2);
        // The handle is matched by address against m_open; a handle not found there leaves chip
        // null.
        for (const std::unique_ptr<OpenHandle>& open : m_open) {
            if (open.get() == handle) {
                chip = open->chip;
            }
        }
        // The hook is copied so that it can run after the lock is released, even if another thread
        // replaces it meanwhile.
        const auto found = m_hooks.find(call);
        if (found != m_hooks.end()) {
            hook = found->second;
        }
    }
    // Outside the bus lock, so that the hook may drive the chip and the bus.
    if (chip && hook) {
        // Hooks run only for a handle found open, and they run even when the call is switched to
        // fail, before the caller returns the failure status.
        hook(CallRecord{call, arg1, arg2});
    }
    return chip;
}

d2xx::Status CSimUsbBus::ListDevices(DWORD* count) {
    std::lock_guard<std::mutex> guard(m_lock);
    // The failure switch is checked before the argument, so a failing call returns STATUS_IO_ERROR
    // even with a null count.
    if (EnterLocked(Call::ListDevices)) {
        return d2xx::STATUS_IO_ERROR;
    }
    if (count == nullptr) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    *count = static_cast<DWORD>(m_listed.size());
    return d2xx::STATUS_OK;
}

d2xx::Status CSimUsbBus::CreateDeviceInfoList(DWORD* count) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (EnterLocked(Call::CreateDeviceInfoList)) {
        return d2xx::STATUS_IO_ERROR;
    }
    if (count == nullptr) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    // The snapshot is rebuilt from scratch each time. An open entry gets FLAG_OPENED and the same
    // handle value that OpenEx gave out.
    m_snapshot.clear();
    for (std::size_t i = 0; i < m_listed.size(); ++i) {
        d2xx::DeviceInfoNode node = m_listed[i].node;
        for (const std::unique_ptr<OpenHandle>& open : m_open) {
            if (open->listed == i) {
                node.Flags |= d2xx::FLAG_OPENED;
                node.ftHandle = open.get();
            }
        }
        m_snapshot.push_back(node);
    }
    *count = static_cast<DWORD>(m_snapshot.size());
    return d2xx::STATUS_OK;
}

d2xx::Status CSimUsbBus::GetDeviceInfoList(d2xx::DeviceInfoNode* list, DWORD* count) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (EnterLocked(Call::GetDeviceInfoList)) {
        return d2xx::STATUS_IO_ERROR;
    }
    // A null list is allowed only with a capacity of 0, which copies nothing and reports 0.
    if (count == nullptr || (list == nullptr && *count > 0)) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    // *count is the caller's capacity on entry and the number copied on exit. With 5 snapshot
    // nodes and a capacity of 3, three nodes are copied and *count becomes 3. Before any
    // CreateDeviceInfoList the snapshot is empty, so 0 is reported.
    const DWORD copied = std::min(*count, static_cast<DWORD>(m_snapshot.size()));
    std::copy_n(m_snapshot.begin(), copied, list);
    *count = copied;
    return d2xx::STATUS_OK;
}

d2xx::Status CSimUsbBus::OpenEx(const char* serialNumber, d2xx::Handle* handle) {
    std::lock_guard<std::mutex> guard(m_lock);
    // *handle is cleared first, so every failing path leaves it null.
    if (handle != nullptr) {
        *handle = nullptr;
    }
    if (EnterLocked(Call::OpenEx)) {
        // A switched-off OpenEx reports DEVICE_NOT_FOUND rather than IO_ERROR.
        return d2xx::STATUS_DEVICE_NOT_FOUND;
    }
    if (serialNumber == nullptr || handle == nullptr) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    for (std::size_t i = 0; i < m_listed.size(); ++i) {
        const d2xx::DeviceInfoNode& node = m_listed[i].node;
        // The comparison stops at the field's size. The first entry with a matching serial
        // decides, so a later duplicate serial is never opened.
        if (std::strncmp(node.SerialNumber, serialNumber, sizeof(node.SerialNumber)) != 0) {
            continue;
        }
        const bool taken = std::any_of(m_open.begin(), m_open.end(),
                                       [i](const auto& open) { return open->listed == i; });
        // A listed-only entry, or one already open through any handle, is refused, which keeps
        // each channel to at most one handle.
        if (!m_listed[i].chip || taken) {
            return d2xx::STATUS_DEVICE_NOT_OPENED;
        }
        // Each OpenHandle lives on the heap under a unique_ptr, so its address stays fixed while
        // m_open grows and can serve as the handle value.
        m_open.push_back(std::make_unique<OpenHandle>(OpenHandle{i, m_listed[i].chip}));
        *handle = m_open.back().get();
        return d2xx::STATUS_OK;
    }
    return d2xx::STATUS_DEVICE_NOT_FOUND;
}

d2xx::Status CSimUsbBus::Close(d2xx::Handle handle) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (EnterLocked(Call::Close)) {
        return d2xx::STATUS_IO_ERROR;
    }
    const auto it = std::find_if(m_open.begin(), m_open.end(),
                                 [handle](const auto& open) { return open.get() == handle; });
    if (it == m_open.end()) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    // Erasing destroys the OpenHandle; the chip lives on through m_listed and any shared_ptr the
    // test holds.
    m_open.erase(it);
    return d2xx::STATUS_OK;
}

d2xx::Status CSimUsbBus::SetBitMode(d2xx::Handle handle, BYTE mask, BYTE mode) {
    bool failing = false;
    const auto chip = Chip(handle, Call::SetBitMode, &failing, mask, mode);
    // An unknown handle is reported before the failure switch, so the switch applies only to open
    // handles, although the call is logged either way.
    if (!chip) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    return failing ? d2xx::STATUS_IO_ERROR : chip->SetBitMode(mask, mode);
}

d2xx::Status CSimUsbBus::SetLatencyTimer(d2xx::Handle handle, BYTE milliseconds) {
    bool failing = false;
    const auto chip = Chip(handle, Call::SetLatencyTimer, &failing, milliseconds);
    if (!chip) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    return failing ? d2xx::STATUS_IO_ERROR : chip->SetLatencyTimer(milliseconds);
}

d2xx::Status CSimUsbBus::SetTimeouts(d2xx::Handle handle, DWORD readMs, DWORD writeMs) {
    bool failing = false;
    const auto chip = Chip(handle, Call::SetTimeouts, &failing, readMs, writeMs);
    if (!chip) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    return failing ? d2xx::STATUS_IO_ERROR : chip->SetTimeouts(readMs, writeMs);
}

d2xx::Status CSimUsbBus::GetQueueStatus(d2xx::Handle handle, DWORD* bytesWaiting) {
    bool failing = false;
    const auto chip = Chip(handle, Call::GetQueueStatus, &failing);
    if (!chip) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    if (failing) {
        return d2xx::STATUS_IO_ERROR;
    }
    if (bytesWaiting == nullptr) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    *bytesWaiting = chip->QueueStatus();
    return d2xx::STATUS_OK;
}

d2xx::Status CSimUsbBus::Read(d2xx::Handle handle, void* buffer, DWORD count, DWORD* done) {
    bool failing = false;
    const auto chip = Chip(handle, Call::Read, &failing, count);
    // *done is zeroed first, so it reads 0 on every error return.
    if (done != nullptr) {
        *done = 0;
    }
    if (!chip) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    if (failing) {
        return d2xx::STATUS_IO_ERROR;
    }
    // A null buffer is accepted only with a zero count.
    if (done == nullptr || (buffer == nullptr && count > 0)) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    return chip->Read(static_cast<BYTE*>(buffer), count, done);
}

d2xx::Status CSimUsbBus::Write(d2xx::Handle handle, const void* buffer, DWORD count, DWORD* done) {
    bool failing = false;
    const auto chip = Chip(handle, Call::Write, &failing, count);
    if (done != nullptr) {
        *done = 0;
    }
    if (!chip) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    if (failing) {
        return d2xx::STATUS_IO_ERROR;
    }
    if (done == nullptr || (buffer == nullptr && count > 0)) {
        return d2xx::STATUS_INVALID_PARAMETER;
    }
    return chip->Write(static_cast<const BYTE*>(buffer), count, done);
}

d2xx::Status CSimUsbBus::Purge(d2xx::Handle handle, DWORD mask) {
    bool failing = false;
    const auto chip = Chip(handle, Call::Purge, &failing, mask);
    if (!chip) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    if (failing) {
        return d2xx::STATUS_IO_ERROR;
    }
    chip->Purge(mask);
    return d2xx::STATUS_OK;
}

d2xx::Status CSimUsbBus::EeRead(d2xx::Handle handle, d2xx::ProgramData* data) {
    bool failing = false;
    const auto chip = Chip(handle, Call::EeRead, &failing);
    if (!chip) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    // EEPROM calls fail with their own read or write status rather than IO_ERROR.
    return failing ? d2xx::STATUS_EEPROM_READ_FAILED : chip->EeRead(data);
}

d2xx::Status CSimUsbBus::EeProgram(d2xx::Handle handle, d2xx::ProgramData* data) {
    bool failing = false;
    const auto chip = Chip(handle, Call::EeProgram, &failing);
    if (!chip) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    return failing ? d2xx::STATUS_EEPROM_WRITE_FAILED : chip->EeProgram(data);
}

d2xx::Status CSimUsbBus::CyclePort(d2xx::Handle handle) {
    bool failing = false;
    const auto chip = Chip(handle, Call::CyclePort, &failing);
    if (!chip) {
        return d2xx::STATUS_INVALID_HANDLE;
    }
    if (failing) {
        return d2xx::STATUS_IO_ERROR;
    }
    // The handle stays in m_open across the cycle; only the chip is told.
    chip->Cycle();
    return d2xx::STATUS_OK;
}
