#pragma once

#include "D2xxApi.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct ftdi_context;
struct ftdi_device_list;

// CD2xxApi over libftdi1 and libusb: the FTDI chips on this machine's USB.
//
// Listing follows the driver convention: each channel of a multi-channel chip is its own
// record, with the chip's serial number plus "A", "B", ... and the description plus " A",
// " B"; device type and USB id (vendor << 16 | product) as in d2xx. A channel whose strings
// cannot be read (no permission) is listed with empty strings.
//
// Received bytes are pulled from the chip into a per-handle queue, which gives the queue
// status that libftdi1 has no call for. Timeouts are applied to the USB transfers and never
// zero (a zero libusb timeout would wait forever).
class CFtdiD2xxApi final : public CD2xxApi {
public:
    CFtdiD2xxApi();
    ~CFtdiD2xxApi() override;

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
    struct Channel;
    struct OpenChannel;

    d2xx::Status Scan(ftdi_context* context, ftdi_device_list** list,
                      std::vector<Channel>& channels);
    OpenChannel* Find(d2xx::Handle handle);
    d2xx::Status Pull(OpenChannel& channel, int timeoutMs);

    std::mutex m_lock; // guards m_snapshot and m_open
    std::vector<d2xx::DeviceInfoNode> m_snapshot;
    std::vector<std::unique_ptr<OpenChannel>> m_open;
};
