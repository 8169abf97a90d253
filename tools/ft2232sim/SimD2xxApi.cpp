/*
 * Forwards each driver call unchanged to the shared simulated bus and returns the bus's status.
 * The class keeps no state besides the bus pointer, so any number of instances over one bus see
 * the same devices and the same handles that the bus's OpenEx gave out.
 */
#include "ft2232sim/SimD2xxApi.h"

// The bus is held by shared ownership, so it lives as long as any instance over it; it must not be
// null, because every method dereferences it without a check.
CSimD2xxApi::CSimD2xxApi(std::shared_ptr<CSimUsbBus> bus) : m_bus(std::move(bus)) {}

d2xx::Status CSimD2xxApi::ListDevices(DWORD* count) {
    return m_bus->ListDevices(count);
}

d2xx::Status CSimD2xxApi::CreateDeviceInfoList(DWORD* count) {
    return m_bus->CreateDeviceInfoList(count);
}

d2xx::Status CSimD2xxApi::GetDeviceInfoList(d2xx::DeviceInfoNode* list, DWORD* count) {
    return m_bus->GetDeviceInfoList(list, count);
}

// The handle written here is the one every later call passes back; only the bus resolves it, so a
// handle from one bus means nothing to another.
d2xx::Status CSimD2xxApi::OpenEx(const char* serialNumber, d2xx::Handle* handle) {
    return m_bus->OpenEx(serialNumber, handle);
}

d2xx::Status CSimD2xxApi::Close(d2xx::Handle handle) {
    return m_bus->Close(handle);
}

d2xx::Status CSimD2xxApi::SetBitMode(d2xx::Handle handle, BYTE mask, BYTE mode) {
    return m_bus->SetBitMode(handle, mask, mode);
}

d2xx::Status CSimD2xxApi::SetLatencyTimer(d2xx::Handle handle, BYTE milliseconds) {
    return m_bus->SetLatencyTimer(handle, milliseconds);
}

d2xx::Status CSimD2xxApi::SetTimeouts(d2xx::Handle handle, DWORD readMs, DWORD writeMs) {
    return m_bus->SetTimeouts(handle, readMs, writeMs);
}

d2xx::Status CSimD2xxApi::GetQueueStatus(d2xx::Handle handle, DWORD* bytesWaiting) {
    return m_bus->GetQueueStatus(handle, bytesWaiting);
}

d2xx::Status CSimD2xxApi::Read(d2xx::Handle handle, void* buffer, DWORD count, DWORD* done) {
    return m_bus->Read(handle, buffer, count, done);
}

d2xx::Status CSimD2xxApi::Write(d2xx::Handle handle, const void* buffer, DWORD count, DWORD* done) {
    return m_bus->Write(handle, buffer, count, done);
}

d2xx::Status CSimD2xxApi::Purge(d2xx::Handle handle, DWORD mask) {
    return m_bus->Purge(handle, mask);
}

d2xx::Status CSimD2xxApi::EeRead(d2xx::Handle handle, d2xx::ProgramData* data) {
    return m_bus->EeRead(handle, data);
}

d2xx::Status CSimD2xxApi::EeProgram(d2xx::Handle handle, d2xx::ProgramData* data) {
    return m_bus->EeProgram(handle, data);
}

d2xx::Status CSimD2xxApi::CyclePort(d2xx::Handle handle) {
    return m_bus->CyclePort(handle);
}
