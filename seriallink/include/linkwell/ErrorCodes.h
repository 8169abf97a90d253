#pragma once
// Every error code the library reports, what it means and the text FormatErrorMsg gives
// for it. Codes come from four holders, each with its own FormatErrorMsg:
//
//   216 to 233        the USB module back end ("DLP2232"): CLinkwell::GetError
//   301 to 306, 400+  the serial port back end ("Serial") and the network back ends
//                     (tcp://, rfc2217://), which share them: CLinkwell::GetError
//   310, 311          the network back ends only: CLinkwell::GetError
//   501 to 504        the receiving engine; the facade's calls that fail for these reasons
//                     return FALSE, but its GetError reports the device's code, not these
//   600 to 609        a telegram's result (BasicTelegram::m_errorCode after a receive, and
//                     the error holder of a telegram being built); 607 also comes as wParam
//                     of the receiving thread's error message
//
// Ranges overlap (501 to 504 are also 400 + ENETUNREACH to ECONNRESET), so a code is read
// with the holder that set it: the facade's GetError and FormatErrorMsg are the device's.
// A holder asked for a code that is not its own answers "Unknown error number" (the USB
// back end leaves the text as it was). 0xFFFFFFFF from CLinkwell::GetError: no device.
//
// Header only, no state: usable from any thread.

#include "linkwell/Types.h"

#include <cerrno>

// USB module back end (device "DLP2232").
inline constexpr UINT USB_ERR_OPEN_DEVICE = 216;  // opening by serial number failed
inline constexpr UINT USB_ERR_RESET = 217;        // (never set)
inline constexpr UINT USB_ERR_SET_BIT_MODE = 218; // a bit-mode change failed
inline constexpr UINT USB_ERR_SET_LATENCY = 219;  // setting the latency failed
inline constexpr UINT USB_ERR_QUEUE_STATUS = 220; // (never set)
inline constexpr UINT USB_ERR_PURGE = 221;        // clearing the buffers before a transfer failed
inline constexpr UINT USB_ERR_EVENT_NOTIFY = 222; // (never set)
inline constexpr UINT USB_ERR_EXECUTE = 223;      // writing the command buffer failed or was short
inline constexpr UINT USB_ERR_LIST_DEVICES = 224; // counting devices failed
inline constexpr UINT USB_ERR_INFO_LIST = 225;    // building the device list failed
inline constexpr UINT USB_ERR_NO_DEVICE = 226;    // no FTDI device is connected
inline constexpr UINT USB_ERR_GET_DEVICE_INFO = 227; // reading the device list failed
inline constexpr UINT USB_ERR_BUFFER_OVERFLOW = 228; // more than 131072 bytes asked in one transfer
inline constexpr UINT USB_ERR_READ_FAILED = 229;  // reading the received bytes failed or was short
inline constexpr UINT USB_ERR_TIMEOUT = 230;      // bytes or a line level did not come in time
inline constexpr UINT USB_ERR_WRITE_EEPROM = 231; // programming the EEPROM failed
inline constexpr UINT USB_ERR_READ_EEPROM = 232;  // reading the EEPROM failed
inline constexpr UINT USB_ERR_CYCLE_PORT = 233;   // re-enumeration failed

// Serial port back end (device "Serial"), shared by the network back ends.
inline constexpr UINT SERIAL_ERR_EVENTS = 301;     // the wake-up descriptors could not be made
inline constexpr UINT SERIAL_ERR_TIMEOUT = 302;    // an overlapped operation ran out of time
inline constexpr UINT SERIAL_ERR_COUNT = 303;      // fewer bytes moved than asked for
inline constexpr UINT SERIAL_ERR_WAIT = 304;       // waiting for the event character failed
inline constexpr UINT SERIAL_ERR_NOT_A_PORT = 305; // the path names no terminal device
// The port name is neither a device path nor a well-formed "<scheme>://..." name of a known
// scheme; the network back ends' FormatErrorMsg says what is wrong with the name given.
inline constexpr UINT SERIAL_ERR_PORT_NAME = 306;
// Plus the errno of the failed system call: 402 (ENOENT) the port was not found, 413 (EACCES)
// no right to open it, 416 (EBUSY) it is open elsewhere, 405 (EIO) it went away. The text
// is the system's description of the errno.
inline constexpr UINT SERIAL_ERR_SYSTEM = 400;

// Network back ends only (tcp://, rfc2217://).
inline constexpr UINT NET_ERR_HOST_NOT_FOUND = 310; // the host name could not be resolved
inline constexpr UINT NET_ERR_NO_COM_PORT = 311;    // the server refused serial-port control

// Receiving engine.
inline constexpr UINT RECEIVER_ERR_THREAD_RUNNING = 501;     // only while the thread is stopped
inline constexpr UINT RECEIVER_ERR_THREAD_NOT_RUNNING = 502; // stop without a running thread
inline constexpr UINT RECEIVER_ERR_BUFFER_FULL = 503;        // telegrams were dropped (see 607)
inline constexpr UINT RECEIVER_ERR_PORT_NOT_OPEN = 504;      // the device's port is not open

namespace TelegramStructure {

// Receive and build result codes, kept in m_errorCode (receive) or the error holder.
enum ResultCode : DWORD {
    RESULT_OK = 600,           // a whole frame with the right checksum
    ERR_LENGTH = 601,          // the header's length field is 0
    ERR_SYNC = 602,            // the frame did not start with A5 5A
    ERR_BODY = 603,            // the body did not arrive in full
    ERR_CHECKSUM = 604,        // the checksum byte does not match
    ERR_WAITCOMMEVENT = 605,   // (never set)
    ERR_SYNC_TIMEOUT = 606,    // no frame began within the read timeout
    ERR_BUFFER_OVERFLOW = 607, // the receive buffer was full: the telegram was dropped
    ERR_UNKNOWN_ORG = 608,     // an ORG that cannot be encapsulated
    ERR_TOO_MANY_DATA = 609,   // more than 30 data bytes for one command
};

} // namespace TelegramStructure

namespace linkwell {

// The holders of the codes above, each answering for its own.
enum class EErrorSource {
    Usb,      // 216 to 233
    Serial,   // 301 to 306 and 400 + errno
    Network,  // 310, 311 and the serial port's codes
    Receiver, // 501 to 504
    Telegram, // 601 to 609
};

struct SErrorText {
    EErrorSource source;
    UINT code;
    const char* text;
};

// The texts of FormatErrorMsg, as the program has always shown them (typos included).
inline constexpr SErrorText kErrorTexts[] = {
    {EErrorSource::Usb, USB_ERR_OPEN_DEVICE, "Open device"},
    {EErrorSource::Usb, USB_ERR_RESET, "Reset"},
    {EErrorSource::Usb, USB_ERR_SET_BIT_MODE, "SetBitMode"},
    {EErrorSource::Usb, USB_ERR_SET_LATENCY, "SetLatencyTimer"},
    {EErrorSource::Usb, USB_ERR_QUEUE_STATUS, "OueueStatus"},
    {EErrorSource::Usb, USB_ERR_PURGE, "Purge"},
    {EErrorSource::Usb, USB_ERR_EVENT_NOTIFY, "EventNotify"},
    {EErrorSource::Usb, USB_ERR_EXECUTE, "Execute command"},
    {EErrorSource::Usb, USB_ERR_LIST_DEVICES, "List device"},
    {EErrorSource::Usb, USB_ERR_INFO_LIST, "Info list"},
    {EErrorSource::Usb, USB_ERR_NO_DEVICE, "No device found"},
    {EErrorSource::Usb, USB_ERR_GET_DEVICE_INFO, "GetDeviceInfo"},
    {EErrorSource::Usb, USB_ERR_BUFFER_OVERFLOW, "Buffer overflow"},
    {EErrorSource::Usb, USB_ERR_READ_FAILED, "Read failed"},
    {EErrorSource::Usb, USB_ERR_TIMEOUT, "Timeout"},
    {EErrorSource::Usb, USB_ERR_WRITE_EEPROM, "Failed to write DLP2232M EEPROM"},
    {EErrorSource::Usb, USB_ERR_READ_EEPROM, "Failed to read DLP2232M EEPROM"},
    {EErrorSource::Usb, USB_ERR_CYCLE_PORT, "Failed to reinitialise DLP2232M (FT_CyclePort)"},

    {EErrorSource::Serial, SERIAL_ERR_EVENTS, "Error by creating overlapped events"},
    {EErrorSource::Serial, SERIAL_ERR_TIMEOUT, "There was a timeout during operation"},
    {EErrorSource::Serial, SERIAL_ERR_COUNT, "Number of received/sending bytes doesn't match"},
    {EErrorSource::Serial, SERIAL_ERR_WAIT,
     "Error while waiting for finishing function WaitComEvent"},
    {EErrorSource::Serial, SERIAL_ERR_NOT_A_PORT, "Not a serial port (no terminal device)"},
    {EErrorSource::Serial, SERIAL_ERR_PORT_NAME, "Invalid port name"},
    {EErrorSource::Serial, SERIAL_ERR_SYSTEM + ENOENT, "Selected port not found"},

    // The network back ends add the resolver's reason to 310 (": <reason>") and say what is
    // wrong with the name given for 306.
    {EErrorSource::Network, NET_ERR_HOST_NOT_FOUND, "Host not found"},
    {EErrorSource::Network, NET_ERR_NO_COM_PORT,
     "The server does not accept serial port settings (no RFC 2217)"},

    {EErrorSource::Receiver, RECEIVER_ERR_THREAD_RUNNING, "Receiving thread is running"},
    {EErrorSource::Receiver, RECEIVER_ERR_THREAD_NOT_RUNNING, "Receiving thread is not running"},
    {EErrorSource::Receiver, RECEIVER_ERR_BUFFER_FULL, "No free place for new telegrams in buffer"},
    {EErrorSource::Receiver, RECEIVER_ERR_PORT_NOT_OPEN, "Device port is not open"},

    {EErrorSource::Telegram, TelegramStructure::ERR_LENGTH,
     "The length value of SERIAL TELEGRAM was incorrectly received"},
    {EErrorSource::Telegram, TelegramStructure::ERR_SYNC,
     "The sync bytes of SERIAL TELEGRAM were incorectly received"},
    {EErrorSource::Telegram, TelegramStructure::ERR_BODY,
     "The body of SERIAL TELEGRAM was incorectly received"},
    {EErrorSource::Telegram, TelegramStructure::ERR_CHECKSUM,
     "The checksum byte of the SERIAL TELEGRAM was not valid"},
    {EErrorSource::Telegram, TelegramStructure::ERR_WAITCOMMEVENT,
     "There was an error during waitcommevent"},
    {EErrorSource::Telegram, TelegramStructure::ERR_SYNC_TIMEOUT,
     "Timeout while waiting for the synchronisation bytes"},
    {EErrorSource::Telegram, TelegramStructure::ERR_BUFFER_OVERFLOW,
     "Receiving telegram buffer overflow"},
    {EErrorSource::Telegram, TelegramStructure::ERR_UNKNOWN_ORG,
     "Unknown ORG, don't know how to decapsulate telegram"},
    {EErrorSource::Telegram, TelegramStructure::ERR_TOO_MANY_DATA,
     "Too many data bytes for the encapsulation, there can be max. 30"},
};

// The answer of a holder to a code that is not its own.
inline constexpr const char* kUnknownErrorText = "Unknown error number";

// The text `source` gives for `code`, or null when the table has none (see above for the
// codes whose text is made at run time).
constexpr const char* ErrorText(EErrorSource source, UINT code) {
    for (const SErrorText& entry : kErrorTexts)
        if (entry.source == source && entry.code == code)
            return entry.text;
    return nullptr;
}

} // namespace linkwell
