#pragma once

#include "linkwell/BasicTelegram.h"
#include "linkwell/DeviceBase.h"
#include "linkwell/ErrorHandler.h"
#include "linkwell/NotifyTarget.h"
#include "linkwell/ParamList.h"
#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <memory>
#include <string>

class CTelegramReceiver;

// The one entry to the radio module: chooses a device back end by name and forwards to it
// and to its receiving engine. Without a device every forwarding call returns FALSE.
// Errors are the device's (GetError/FormatErrorMsg); the receiver's own codes 501 to 504
// are not reported here.
//
// Threads: used from one controlling thread; the receiving thread lives in the receiver.
// Owns the device and the receiver; not copyable.
class LINKWELL_EXPORT CLinkwell : public CErrorHandler {
public:
    CLinkwell();
    CLinkwell(const CLinkwell&) = delete;
    CLinkwell& operator=(const CLinkwell&) = delete;
    // Destroys the receiver (stopping its thread), then the device (closing its port).
    ~CLinkwell() override;

    // The device's text for `code`; FALSE when there is no device.
    BOOL FormatErrorMsg(UINT code, std::string& text) override;
    // The device's code (consumed), or 0xFFFFFFFF when there is no device.
    UINT GetError();

    // Chooses the back end by name, case-insensitively ("DLP2232" or "Serial"), replacing
    // the previous one (its thread is stopped first). FALSE for any other name, leaving no
    // device.
    // "Serial" opens device paths and network port names alike ("tcp://HOST:PORT",
    // "rfc2217://HOST:PORT", see CTcpDevice and CRfc2217Device).
    BOOL InitDevice(const std::string& name);
    // Uses `device` as the back end, replacing the previous one as InitDevice does. For
    // back ends the library does not know by name, such as test doubles.
    BOOL AttachDevice(std::unique_ptr<CDeviceBase> device);
    // Empties `names` and lists the back ends InitDevice knows.
    BOOL EnumDevices(CStringArray& names);

    BOOL EnumParam(CParamList* params);
    BOOL EnumPorts(CStringArray& ports);
    // Opens `port` on the chosen back end; a port name of a registered scheme (see
    // PortSchemes.h) switches to that scheme's back end first, and a plain name afterwards
    // switches back. Called with the receiving thread stopped, as Open always is.
    BOOL Open(const std::string& port, CParamList* params);
    BOOL Close();
    BOOL IsDeviceOpen();
    // TRUE when the device reports its port gone (adapter unplugged, connection reset) and
    // not yet opened again (see CDeviceBase::IsPortLost); FALSE without a device. May be
    // called while the receiving thread runs: without automatic reconnection this is how
    // the controlling thread learns of the loss.
    BOOL IsPortLost();
    BOOL Send(const BYTE* data, DWORD count);
    BOOL Receive(BYTE* data, DWORD count, DWORD* received);
    BOOL IsFuncSupported(DWORD id);
    BOOL CallFunction(DWORD id, void* args);
    // Calls the function with a 32-byte argument block: b1..b4 followed by 28 zero bytes.
    BOOL CallFunction(DWORD id, BYTE b1, BYTE b2, BYTE b3, BYTE b4);

    BOOL SendTelegram(TelegramStructure::BasicTelegram* telegram);
    BOOL ReceiveTelegram(TelegramStructure::BasicTelegram* telegram);
    // Starts the receiving thread on the open port (501 running, 504 not open): it empties
    // the buffer, then keeps every telegram read in it (at most `bufferLimit` + 1) and posts
    // to `window` (may be null) `telegramMessage` (0, 0) as SetTelegramNotice chose, and
    // `errorMessage` (607, 0) for each telegram dropped because the buffer was full.
    BOOL StartReceivingTelegrams(CNotifyTarget* window, DWORD bufferLimit, UINT telegramMessage,
                                 UINT errorMessage);
    BOOL StopReceivingTelegrams(BOOL detach);
    BOOL IsReceiveingThreadRunning();
    BOOL GetTelegramFromBuffer(TelegramStructure::BasicTelegram* out, UINT* count);
    // As above, with the name of the receiver that heard the telegram on a port that relays
    // other receivers' frames (empty on other ports); see CTelegramReceiver.
    BOOL GetTelegramFromBuffer(TelegramStructure::BasicTelegram* out, UINT* count,
                               std::string* receiver);
    BOOL SetProcWindow(CNotifyTarget* window);
    BOOL GetProcWindow(CNotifyTarget** window);
    // One telegram message per telegram (ETelegramNotice::EachTelegram, the default) or at
    // most one per batch handed to the buffer (EachBatch); takes effect at the next
    // StartReceivingTelegrams, also after InitDevice. FALSE while the thread runs.
    BOOL SetTelegramNotice(ETelegramNotice notice);
    // Automatic reconnection of a port that goes away while receiving (see
    // CTelegramReceiver::SetAutoReconnect), with the parameters of the last successful Open;
    // takes effect at the next StartReceivingTelegrams. Off until switched on.
    BOOL SetAutoReconnect(BOOL on, UINT linkMessage);

    // "Linkwell <version>" and "Created:<build date> <build time>" of this library.
    static BOOL GetVersion(std::string& version, std::string& created);

protected:
    std::unique_ptr<CDeviceBase> m_pDevice;
    std::unique_ptr<CTelegramReceiver> m_pReceiver;

private:
    void ReleaseDevice();

    ETelegramNotice m_notice = ETelegramNotice::EachTelegram;
    bool m_autoReconnect = false;
    UINT m_linkMessage = 0;
    // The values of the last successful Open, for reopening the same port.
    std::unique_ptr<CParamList> m_reopenParams;
    // The back end chosen by name while a port scheme's own back end is in use.
    std::unique_ptr<CDeviceBase> m_pSetAside;
    bool m_schemeDeviceActive = false;
};
