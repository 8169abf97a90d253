#pragma once
// Values and records of the FTDI driver interface that the USB module back end relies on
// (see CD2xxApi). Layouts are this library's own; only the meaning of the values matters.

#include "linkwell/Types.h"

#include <cstring>

namespace d2xx {

// Result of every call: zero on success, one of the codes below otherwise.
using Status = DWORD;
// An open device channel; null is never a valid handle.
using Handle = void*;

enum StatusCode : Status {
    STATUS_OK = 0,
    STATUS_INVALID_HANDLE = 1,
    STATUS_DEVICE_NOT_FOUND = 2,
    STATUS_DEVICE_NOT_OPENED = 3,
    STATUS_IO_ERROR = 4,
    STATUS_INSUFFICIENT_RESOURCES = 5,
    STATUS_INVALID_PARAMETER = 6,
    STATUS_EEPROM_READ_FAILED = 11,
    STATUS_EEPROM_WRITE_FAILED = 12,
    STATUS_OTHER_ERROR = 18,
};

// Device type of a listed channel.
enum DeviceType : DWORD {
    DEVICE_BM = 0,
    DEVICE_AM = 1,
    DEVICE_100AX = 2,
    DEVICE_UNKNOWN = 3,
    DEVICE_2232C = 4, // FT2232 (dual channel, full speed)
    DEVICE_232R = 5,
    DEVICE_2232H = 6,
    DEVICE_4232H = 7,
    DEVICE_232H = 8,
    DEVICE_X_SERIES = 9,
};

// USB vendor id in the high 16 bits, product id in the low 16 bits.
inline constexpr DWORD USB_ID_FT2232 = 0x04036010;

// DeviceInfoNode::Flags bits.
inline constexpr DWORD FLAG_OPENED = 0x1;
inline constexpr DWORD FLAG_HIGH_SPEED = 0x2;

// Purge mask bits.
inline constexpr DWORD PURGE_RX = 1;
inline constexpr DWORD PURGE_TX = 2;

// Bit modes for SetBitMode.
inline constexpr BYTE BITMODE_RESET = 0x00;
inline constexpr BYTE BITMODE_MPSSE = 0x02;

// One listed channel. A channel of a multi-channel chip carries the chip's serial number
// followed by its channel letter ("FT1234A", "FT1234B") and the description followed by
// " A", " B". Strings are zero-terminated.
struct DeviceInfoNode {
    DWORD Flags = 0;
    DWORD Type = DEVICE_UNKNOWN;
    DWORD ID = 0;    // USB id, see USB_ID_FT2232
    DWORD LocId = 0; // where the device sits on the bus
    char SerialNumber[16] = {};
    char Description[64] = {};
    Handle ftHandle = nullptr; // the handle when this process has the channel open
};

// Configuration EEPROM contents, read by EeRead and written by EeProgram. The two
// signature words guard against passing some other block of memory: a record is accepted
// only with Signature1 == 0x00000000 and Signature2 == 0xFFFFFFFF (InitProgramData sets
// them). Strings are zero-terminated.
struct ProgramData {
    DWORD Signature1 = 0x00000000;
    DWORD Signature2 = 0xFFFFFFFF;
    DWORD Version = 0;
    WORD VendorId = 0;
    WORD ProductId = 0;
    char Manufacturer[32] = {};
    char ManufacturerId[16] = {};
    char Description[64] = {};
    char SerialNumber[16] = {};
    WORD MaxPower = 0; // mA
    BYTE PnP = 0;
    BYTE SelfPowered = 0;
    BYTE RemoteWakeup = 0;
    // Channel A and B settings of a dual-channel chip.
    BYTE AIsHighCurrent = 0;
    BYTE BIsHighCurrent = 0;
    BYTE IFAIsFifo = 0;
    BYTE IFAIsFifoTar = 0;
    BYTE IFAIsFastSer = 0;
    BYTE AIsVCP = 0;
    BYTE IFBIsFifo = 0;
    BYTE IFBIsFifoTar = 0;
    BYTE IFBIsFastSer = 0;
    BYTE BIsVCP = 0;
};

// True when `data` points to a record with the two signature words set.
inline bool IsProgramDataValid(const ProgramData* data) {
    if (data == nullptr) {
        return false;
    }
    DWORD words[2];
    std::memcpy(words, data, sizeof(words)); // only the first 8 bytes are trusted here
    return words[0] == 0x00000000 && words[1] == 0xFFFFFFFF;
}

} // namespace d2xx
