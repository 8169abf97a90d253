#pragma once

#include "ft2232sim/SimUsbBus.h"

#include "D2xxApi.h"

#include <memory>

// The driver interface over a simulated bus; every call goes to the bus. Give a back end
// one of these per device, e.g. for every device the facade creates:
//   CDLP2232Device::SetD2xxProviderForTesting(
//       [bus] { return std::make_unique<CSimD2xxApi>(bus); });
class CSimD2xxApi final : public CD2xxApi {
public:
    explicit CSimD2xxApi(std::shared_ptr<CSimUsbBus> bus);

    d2xx::Status ListDevices(DWORD* count) override;
    d2xx::Status CreateDeviceInfoList(DWORD* count) override;
    d2xx::Status GetDeviceInfoList(d2xx::DeviceInfoNode* list, DWORD* count) override;
    d2xx::Status OpenEx(const char* serialNumber, d2xx::Handle* handle) override;
    d2xx::Status Close(d2xx::Handle handle) override;
    d2xx::Status SetBitMode(d2xx::Handle handle, BYTE mask, BYTE mode) override;
    d2xx::Status SetLatencyTimer(d2xx::Handle handle, BYTE milliseconds) override;
    d2xx::Status SetTimeouts(d2xx::Handle handle, DWORD readMs, DWORD writeMs) override;
    d2xx::Status GetQueueStatus(d2xx::Handle handle, DWORD* bytesWaiting) override;
    d2xx::Status Read(d2xx::Handle handle, void* buffer, DWORD count, DWORD* done) override;
    d2xx::Status Write(d2xx::Handle handle, const void* buffer, DWORD count, DWORD* done) override;
    d2xx::Status Purge(d2xx::Handle handle, DWORD mask) override;
    d2xx::Status EeRead(d2xx::Handle handle, d2xx::ProgramData* data) override;
    d2xx::Status EeProgram(d2xx::Handle handle, d2xx::ProgramData* data) override;
    d2xx::Status CyclePort(d2xx::Handle handle) override;

private:
    std::shared_ptr<CSimUsbBus> m_bus;
};
