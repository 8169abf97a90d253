/*
 * CPortNameDevice forwards every call to its current back end and replaces that back end in Open
 * when the port name's scheme needs another one. Pass copies the code of each failure into this
 * object's own error holder, and a port name that no back end will take is refused here with its
 * reason kept as text for FormatErrorMsg.
 */
#include "PortNameDevice.h"

#include "DeviceFactory.h"
#include "NetPortName.h"

#include "SerialDevice.h"
#include "linkwell/PortSchemes.h"

#include <cerrno>

CPortNameDevice::CPortNameDevice() : m_device(std::make_unique<CSerialDevice>()) {}

CPortNameDevice::~CPortNameDevice() = default;

BOOL CPortNameDevice::Pass(BOOL result) {
    // Only failures that carry a code other than NO_ERROR_CODE are copied; successes and codeless
    // failures leave the earlier error.
    if (!result) {
        const UINT code = m_device->GetError();
        if (code != NO_ERROR_CODE)
            SetError(code);
    }
    return result;
}

BOOL CPortNameDevice::FormatErrorMsg(UINT code, std::string& text) {
    // The text of this object's own name check; the same code coming from a back end, with
    // m_nameProblem empty, is formatted by the back end.
    if (code == SERIAL_ERR_PORT_NAME && !m_nameProblem.empty()) {
        text = m_nameProblem;
        return TRUE;
    }
    return m_device->FormatErrorMsg(code, text);
}

BOOL CPortNameDevice::Open(const std::string& port, CParamList* params) {
    m_portName = port;
    // Cleared so that text from an earlier refusal is not shown for a later back-end error.
    m_nameProblem.clear();
    const std::string scheme = PortNameScheme(port);
    if (scheme != m_scheme) {
        std::unique_ptr<CDeviceBase> device =
            scheme.empty() ? std::make_unique<CSerialDevice>() : linkwell::CreatePortDevice(scheme);
        // An unknown scheme leaves the current back end in place and open.
        if (!device) {
            std::string known = "a device path, tcp://HOST:PORT or rfc2217://HOST:PORT";
            for (const std::string& other : linkwell::RegisteredPortSchemes())
                known += ", " + other + "://...";
            m_nameProblem = "Invalid port name '" + port + "': unknown scheme '" + scheme +
                            "://' (" + known + ")";
            SetError(SERIAL_ERR_PORT_NAME);
            return FALSE;
        }
        // The old back end is closed before it is replaced, and the result of that Close is
        // ignored.
        m_device->Close();
        m_device = std::move(device);
        m_scheme = scheme;
    }
    return Pass(m_device->Open(port, params));
}

BOOL CPortNameDevice::Close() {
    return Pass(m_device->Close());
}
BOOL CPortNameDevice::EnumParam(CParamList* params) {
    return Pass(m_device->EnumParam(params));
}
BOOL CPortNameDevice::EnumPorts(CStringArray& ports) {
    // The machine's serial ports, whichever back end the last port needed.
    CSerialDevice serial;
    // A fresh serial device answers, so the error holder is never touched.
    return serial.EnumPorts(ports);
}
BOOL CPortNameDevice::Send(const BYTE* data, DWORD count) {
    return Pass(m_device->Send(data, count));
}
BOOL CPortNameDevice::Receive(BYTE* data, DWORD count, DWORD* received) {
    return Pass(m_device->Receive(data, count, received));
}
BOOL CPortNameDevice::ReceiveAvailable(BYTE* data, DWORD minimum, DWORD capacity, DWORD* received) {
    return Pass(m_device->ReceiveAvailable(data, minimum, capacity, received));
}
BOOL CPortNameDevice::IsFuncSupported(DWORD id) {
    // Queries like this go straight through without Pass, so they leave the error holder alone.
    return m_device->IsFuncSupported(id);
}
BOOL CPortNameDevice::CallFunction(DWORD id, void* args) {
    return Pass(m_device->CallFunction(id, args));
}
BOOL CPortNameDevice::IsDeviceOpen() {
    return m_device->IsDeviceOpen();
}
BOOL CPortNameDevice::IsPortLost() {
    return m_device->IsPortLost();
}
DWORD CPortNameDevice::GetReadTimeout() {
    return m_device->GetReadTimeout();
}
