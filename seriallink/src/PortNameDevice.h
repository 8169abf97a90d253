#pragma once

#include "linkwell/DeviceBase.h"
#include "linkwell/linkwell_export.h"

#include <memory>
#include <string>

// The "Serial" back end: opens whatever its port name names. A device path goes to the
// serial port device; a network port name ("tcp://...", "rfc2217://...") to the back end
// CreatePortDevice chooses for it. Every call is passed on to the back end of the last
// Open (the serial port device before the first), and a failure's code is copied into
// this object's error holder.
//
// Threads: those of the back end in use. Open replaces the back end only when the port
// name needs another one; it must not run concurrently with other calls, as for every
// device. Owns the back ends.
class LINKWELL_EXPORT CPortNameDevice : public CDeviceBase {
public:
    CPortNameDevice();
    ~CPortNameDevice() override;

    BOOL FormatErrorMsg(UINT code, std::string& text) override;
    // A port name with an unknown scheme fails with SERIAL_ERR_PORT_NAME; FormatErrorMsg
    // then names the schemes it knows.
    BOOL Open(const std::string& port, CParamList* params) override;
    BOOL Close() override;
    BOOL EnumParam(CParamList* params) override;
    BOOL EnumPorts(CStringArray& ports) override;
    BOOL Send(const BYTE* data, DWORD count) override;
    BOOL Receive(BYTE* data, DWORD count, DWORD* received) override;
    // Passed on as well, so that the back end's own read-ahead is not hidden behind the
    // default of reading only `minimum`.
    BOOL ReceiveAvailable(BYTE* data, DWORD minimum, DWORD capacity, DWORD* received) override;
    BOOL IsFuncSupported(DWORD id) override;
    BOOL CallFunction(DWORD id, void* args) override;
    BOOL IsDeviceOpen() override;
    BOOL IsPortLost() override;
    DWORD GetReadTimeout() override;

private:
    BOOL Pass(BOOL result);

    std::unique_ptr<CDeviceBase> m_device;
    // The scheme m_device was made for; empty for the serial port device.
    std::string m_scheme;
    // Why the last Open refused its port name itself; empty when the back end had the say.
    std::string m_nameProblem;
};
