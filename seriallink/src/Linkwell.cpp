/*
 * CLinkwell owns one device back end and a telegram receiver built on it, and passes nearly every
 * call to one of the two, answering FALSE when it is missing. InitDevice and AttachDevice pick the
 * back end by device name. Open may swap in a back end chosen by the port name's scheme, keeping
 * the named one in m_pSetAside until a plain port name is opened again. Open also keeps a full
 * parameter list for reopening, which StartReceivingTelegrams hands to the receiver together with
 * the reconnect and notice settings. The receiver is always torn down before the device it reads.
 */
#include "linkwell/Linkwell.h"

#include "DeviceFactory.h"
#include "TelegramReceiver.h"
#include "linkwell/PortSchemes.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#ifndef LINKWELL_VERSION
#error "LINKWELL_VERSION must be defined by the build"
#endif

using TelegramStructure::BasicTelegram;

CLinkwell::CLinkwell() = default;

CLinkwell::~CLinkwell() { ReleaseDevice(); }

// The receiver is handed m_reopenParams in StartReceivingTelegrams, so that list is released only
// after the receiver is gone.
void CLinkwell::ReleaseDevice() {
    // The receiver's thread reads the device: it has to go first.
    m_pReceiver.reset();
    m_pDevice.reset();
    m_reopenParams.reset();
    m_pSetAside.reset();
}

// With no device, FALSE comes back and `text` is left as it was.
BOOL CLinkwell::FormatErrorMsg(UINT code, std::string& text) {
    return m_pDevice ? m_pDevice->FormatErrorMsg(code, text) : FALSE;
}

UINT CLinkwell::GetError() { return m_pDevice ? m_pDevice->GetError() : NO_ERROR_CODE; }

// The factory sees only upper case, so "dlp2232" and "DLP2232" pick the same back end.
BOOL CLinkwell::InitDevice(const std::string& name) {
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return AttachDevice(linkwell::CreateDevice(upper));
}

// The old device is released even when `device` is null; a null leaves the object with no device
// or receiver and returns FALSE. The scheme flag is cleared because the set-aside device went with
// ReleaseDevice.
BOOL CLinkwell::AttachDevice(std::unique_ptr<CDeviceBase> device) {
    ReleaseDevice();
    m_schemeDeviceActive = false;
    if (!device)
        return FALSE;
    m_pDevice = std::move(device);
    m_pReceiver = std::make_unique<CTelegramReceiver>(m_pDevice.get());
    return TRUE;
}

// A fixed list that does not depend on any attached device.
BOOL CLinkwell::EnumDevices(CStringArray& names) {
    names.clear();
    names.emplace_back("DLP2232");
    names.emplace_back("Serial");
    return TRUE;
}

BOOL CLinkwell::EnumParam(CParamList* params) {
    return m_pDevice ? m_pDevice->EnumParam(params) : FALSE;
}
BOOL CLinkwell::EnumPorts(CStringArray& ports) {
    return m_pDevice ? m_pDevice->EnumPorts(ports) : FALSE;
}
namespace {

// Copies every value of `from` into `to`: into the entry of the same name, or into a new
// one of the same type.
void CopyParamValues(const CParamList& from, CParamList& to) {
    for (int i = 0; i < from.GetCount(); ++i) {
        const CParam* param = from.GetAt(i);
        // An entry of the same name takes the whole value union, whatever the two entries' types
        // are.
        if (CParam* same = to.Find(param->GetName().c_str())) {
            same->SetValue(param->GetValue());
            continue;
        }
        // A new entry gets the union member and AddParam overload of its type; any unlisted type
        // is added as a DWORD.
        const PARAM_UNION value = param->GetValue();
        const char* name = param->GetName().c_str();
        switch (param->GetType()) {
        case CParam::TYPE_WORD:
            to.AddParam(name, value.wordValue);
            break;
        case CParam::TYPE_BYTE:
            to.AddParam(name, value.byteValue);
            break;
        case CParam::TYPE_INT:
            to.AddParam(name, value.intValue);
            break;
        case CParam::TYPE_FLOAT:
            to.AddParam(name, value.floatValue);
            break;
        default:
            to.AddParam(name, value.dwordValue);
            break;
        }
    }
}

} // namespace

BOOL CLinkwell::Open(const std::string& port, CParamList* params) {
    // A port name of a registered scheme brings its own back end; the one chosen by device
    // name waits aside and comes back with the next plain port name.
    std::unique_ptr<CDeviceBase> own = linkwell::CreateDeviceForPort(port);
    // Four cases: scheme port with no scheme device active sets the named device aside and uses
    // `own`; scheme port while active replaces the scheme device and keeps the one set aside;
    // plain port while active destroys the scheme device and restores the set-aside one (null if
    // there was none); plain port while inactive changes nothing.
    const bool schemePort = own != nullptr;
    if (schemePort || m_schemeDeviceActive) {
        // The receiver's thread reads the current device, so it goes before the device is swapped
        // and is rebuilt on the new one.
        m_pReceiver.reset();
        if (schemePort) {
            if (!m_schemeDeviceActive)
                m_pSetAside = std::move(m_pDevice);
            m_pDevice = std::move(own);
        } else {
            m_pDevice = std::move(m_pSetAside);
        }
        m_schemeDeviceActive = schemePort;
        if (m_pDevice)
            m_pReceiver = std::make_unique<CTelegramReceiver>(m_pDevice.get());
    }
    // A failed Open keeps whichever device was swapped in above.
    if (!m_pDevice || !m_pDevice->Open(port, params))
        return FALSE;
    // The receiving thread may reopen the port later, long after the caller's list is gone.
    if (!m_pReceiver->IsReceiveingThreadRunning()) {
        m_reopenParams = std::make_unique<CParamList>();
        m_pDevice->EnumParam(m_reopenParams.get());
        if (params)
            CopyParamValues(*params, *m_reopenParams);
    }
    return TRUE;
}
BOOL CLinkwell::Close() { return m_pDevice ? m_pDevice->Close() : FALSE; }
BOOL CLinkwell::IsDeviceOpen() { return m_pDevice ? m_pDevice->IsDeviceOpen() : FALSE; }
BOOL CLinkwell::IsPortLost() { return m_pDevice ? m_pDevice->IsPortLost() : FALSE; }
BOOL CLinkwell::Send(const BYTE* data, DWORD count) {
    return m_pDevice ? m_pDevice->Send(data, count) : FALSE;
}
BOOL CLinkwell::Receive(BYTE* data, DWORD count, DWORD* received) {
    return m_pDevice ? m_pDevice->Receive(data, count, received) : FALSE;
}
BOOL CLinkwell::IsFuncSupported(DWORD id) {
    return m_pDevice ? m_pDevice->IsFuncSupported(id) : FALSE;
}
BOOL CLinkwell::CallFunction(DWORD id, void* args) {
    return m_pDevice ? m_pDevice->CallFunction(id, args) : FALSE;
}
BOOL CLinkwell::CallFunction(DWORD id, BYTE b1, BYTE b2, BYTE b3, BYTE b4) {
    // The callee gets a 32-byte buffer: the four given bytes first, zeros after them.
    BYTE args[32] = {b1, b2, b3, b4};
    return CallFunction(id, args);
}

BOOL CLinkwell::SendTelegram(BasicTelegram* telegram) {
    return m_pReceiver ? m_pReceiver->SendTelegram(telegram) : FALSE;
}
BOOL CLinkwell::ReceiveTelegram(BasicTelegram* telegram) {
    return m_pReceiver ? m_pReceiver->ReceiveTelegram(telegram) : FALSE;
}
BOOL CLinkwell::StartReceivingTelegrams(CNotifyTarget* window, DWORD bufferLimit,
                                        UINT telegramMessage, UINT errorMessage) {
    if (!m_pReceiver)
        return FALSE;
    // Reconnect and notice settings reach the receiver only when its thread is about to start;
    // while it runs, the call goes through unchanged.
    if (!m_pReceiver->IsReceiveingThreadRunning()) {
        m_pReceiver->SetAutoReconnect(m_autoReconnect ? TRUE : FALSE, m_linkMessage,
                                      m_reopenParams.get());
        m_pReceiver->SetTelegramNotice(m_notice);
    }
    return m_pReceiver->StartReceivingTelegrams(window, bufferLimit, telegramMessage,
                                                errorMessage);
}
BOOL CLinkwell::StopReceivingTelegrams(BOOL detach) {
    return m_pReceiver ? m_pReceiver->StopReceivingTelegrams(detach) : FALSE;
}
BOOL CLinkwell::IsReceiveingThreadRunning() {
    return m_pReceiver ? m_pReceiver->IsReceiveingThreadRunning() : FALSE;
}
BOOL CLinkwell::GetTelegramFromBuffer(BasicTelegram* out, UINT* count) {
    return m_pReceiver ? m_pReceiver->GetTelegramFromBuffer(out, count) : FALSE;
}
BOOL CLinkwell::GetTelegramFromBuffer(BasicTelegram* out, UINT* count, std::string* receiver) {
    return m_pReceiver ? m_pReceiver->GetTelegramFromBuffer(out, count, receiver) : FALSE;
}
BOOL CLinkwell::SetProcWindow(CNotifyTarget* window) {
    return m_pReceiver ? m_pReceiver->SetProcWindow(window) : FALSE;
}
// Only stored here; the receiver gets it at the next StartReceivingTelegrams that starts the
// thread.
BOOL CLinkwell::SetAutoReconnect(BOOL on, UINT linkMessage) {
    m_autoReconnect = on != FALSE;
    m_linkMessage = linkMessage;
    return TRUE;
}
BOOL CLinkwell::SetTelegramNotice(ETelegramNotice notice) {
    // Refused while the thread runs, because the notice is handed to the receiver only when the
    // thread starts.
    if (IsReceiveingThreadRunning())
        return FALSE;
    m_notice = notice;
    return TRUE;
}
BOOL CLinkwell::GetProcWindow(CNotifyTarget** window) {
    return m_pReceiver ? m_pReceiver->GetProcWindow(window) : FALSE;
}

BOOL CLinkwell::GetVersion(std::string& version, std::string& created) {
    version = std::string("Linkwell ") + LINKWELL_VERSION;
    // The build time of this source file, from the compiler's __DATE__ and __TIME__.
    created = std::string("Created:") + __DATE__ + " " + __TIME__;
    return TRUE;
}
