#pragma once

#include "linkwell/D2xxTypes.h"
#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <memory>

// The FTDI driver calls that the USB module back end (CDLP2232Device) relies on. Every call
// returns a d2xx::Status, zero on success. Implementations: CreateSystemApi() (the chips on
// this machine's USB) and the simulated FT2232 of the test tools.
//
// Threads: an object is used by one thread at a time (the back end serialises its calls
// under its own lock); different objects may be used at the same time.
// Ownership: a handle from OpenEx belongs to the object that opened it and stays valid
// until Close succeeds on it; calls with an unknown or closed handle return
// STATUS_INVALID_HANDLE.
class LINKWELL_EXPORT CD2xxApi {
public:
    CD2xxApi() = default;
    CD2xxApi(const CD2xxApi&) = delete;
    CD2xxApi& operator=(const CD2xxApi&) = delete;
    virtual ~CD2xxApi();

    // Number of connected FTDI channels.
    virtual d2xx::Status ListDevices(DWORD* count) = 0;
    // Takes a snapshot of the connected channels and stores its length in *count.
    virtual d2xx::Status CreateDeviceInfoList(DWORD* count) = 0;
    // Copies the snapshot of CreateDeviceInfoList into `list`. On entry *count is the
    // number of records `list` can hold; on return the number written.
    virtual d2xx::Status GetDeviceInfoList(d2xx::DeviceInfoNode* list, DWORD* count) = 0;
    // Opens the channel with that serial number (as listed, channel letter included).
    virtual d2xx::Status OpenEx(const char* serialNumber, d2xx::Handle* handle) = 0;
    virtual d2xx::Status Close(d2xx::Handle handle) = 0;
    virtual d2xx::Status SetBitMode(d2xx::Handle handle, BYTE mask, BYTE mode) = 0;
    // Receive latency in milliseconds (1..255).
    virtual d2xx::Status SetLatencyTimer(d2xx::Handle handle, BYTE milliseconds) = 0;
    // Longest time Read and Write wait for their bytes, in milliseconds.
    virtual d2xx::Status SetTimeouts(d2xx::Handle handle, DWORD readMs, DWORD writeMs) = 0;
    // Number of received bytes waiting to be read.
    virtual d2xx::Status GetQueueStatus(d2xx::Handle handle, DWORD* bytesWaiting) = 0;
    // Reads up to `count` bytes, waiting at most the read timeout; a timeout is a success
    // with *done below `count`.
    virtual d2xx::Status Read(d2xx::Handle handle, void* buffer, DWORD count, DWORD* done) = 0;
    // Writes up to `count` bytes within the write timeout; *done tells how many went out.
    virtual d2xx::Status Write(d2xx::Handle handle, const void* buffer, DWORD count,
                               DWORD* done) = 0;
    // Clears the receive (d2xx::PURGE_RX) and/or transmit (d2xx::PURGE_TX) buffers.
    virtual d2xx::Status Purge(d2xx::Handle handle, DWORD mask) = 0;
    // EEPROM access; records without valid signature words are refused with
    // STATUS_INVALID_PARAMETER.
    virtual d2xx::Status EeRead(d2xx::Handle handle, d2xx::ProgramData* data) = 0;
    virtual d2xx::Status EeProgram(d2xx::Handle handle, d2xx::ProgramData* data) = 0;
    // Makes the device re-enumerate on the bus; the handle should be closed afterwards.
    virtual d2xx::Status CyclePort(d2xx::Handle handle) = 0;

    // The implementation over the machine's USB (libftdi1 and libusb).
    static std::unique_ptr<CD2xxApi> CreateSystemApi();
};
