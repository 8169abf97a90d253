#pragma once

#include "linkwell/ErrorHandler.h"
#include "linkwell/ParamList.h"
#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <string>

// A device back end: the byte stream to the radio module (a serial port, the USB module).
// Every operation returns non-zero on success; on failure the reason is a code in the
// back end's error holder (GetError), described by FormatErrorMsg.
//
// Threads: the receiving thread calls Receive while the user interface thread calls Send
// and CallFunction; implementations keep reads and writes apart so that both may run at the
// same time, or, where they share one lock, serve its callers in order (CTurnLock), so that
// a Send waits at most for the Receive in progress even though the receiving thread reads
// again at once. Open, Close and EnumParam/EnumPorts are called with no read in progress.
class LINKWELL_EXPORT CDeviceBase : public CErrorHandler {
public:
    ~CDeviceBase() override;

    // Opens `port` with the values of `params` (as filled by EnumParam and adjusted by the
    // caller). Open on an open device is not guarded; callers close first.
    virtual BOOL Open(const std::string& port, CParamList* params) = 0;
    // Closes the port; TRUE also when it was closed.
    virtual BOOL Close() = 0;
    // Appends the back end's parameters with their defaults.
    virtual BOOL EnumParam(CParamList* params) = 0;
    // Appends the names of the ports that can be opened; the list is not cleared first.
    virtual BOOL EnumPorts(CStringArray& ports) = 0;
    // Writes exactly `count` bytes, within the write timeout.
    virtual BOOL Send(const BYTE* data, DWORD count) = 0;
    // Reads exactly `count` bytes within the read timeout. On a timeout returns FALSE with
    // the bytes that did arrive stored and counted in *received.
    virtual BOOL Receive(BYTE* data, DWORD count, DWORD* received) = 0;
    // Reads at least `minimum` bytes, waiting for them as Receive(data, minimum) does, and
    // up to `capacity` bytes (room at `data`, at least `minimum`) of what has already arrived
    // besides, without waiting for more. TRUE with *received between minimum and capacity;
    // on a failure as Receive. This lets a reader take a whole burst in one call. The
    // default reads exactly `minimum` bytes; back ends that can see what has arrived
    // override it.
    virtual BOOL ReceiveAvailable(BYTE* data, DWORD minimum, DWORD capacity, DWORD* received);
    virtual BOOL IsFuncSupported(DWORD id) = 0;
    // Device-specific functions; `args` points to at least 32 bytes.
    virtual BOOL CallFunction(DWORD id, void* args) = 0;
    virtual BOOL IsDeviceOpen() = 0;

    // TRUE once the open port has gone away (adapter unplugged, far end closed): reads then
    // fail at once, and the receiving thread waits a read timeout between tries instead of
    // spinning. Back ends that cannot tell keep the default.
    virtual BOOL IsPortLost() { return FALSE; }
    // The read timeout of the open port in milliseconds (how long Receive may block).
    virtual DWORD GetReadTimeout() { return 0; }

    // For back ends that relay frames heard elsewhere (a receiver on a message broker): the
    // time that receiver stamped on the frame whose first bytes the last Receive delivered,
    // as local time. The receiving thread keeps it instead of its own reading time. FALSE
    // (the default) when the back end has no such time. Such a back end keeps the default
    // ReceiveAvailable (no read-ahead), so that the last Receive is the current frame's.
    virtual BOOL GetRelayedFrameTime(SYSTEMTIME* time) {
        (void)time;
        return FALSE;
    }
    // For the same back ends: the name of the receiver that heard that frame, asked at the
    // same moment as GetRelayedFrameTime. The receiving thread keeps it beside the telegram
    // (CTelegramReceiver::GetTelegramFromBuffer). FALSE (the default, and *receiver left
    // alone) when frames are not relayed, so a serial port costs no string per telegram.
    virtual BOOL GetRelayedFrameReceiver(std::string* receiver) {
        (void)receiver;
        return FALSE;
    }

    // The port name last given to Open.
    std::string m_portName;
};
