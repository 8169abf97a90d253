#pragma once
// The function ids of CLinkwell::CallFunction / CDeviceBase::CallFunction, by back end, with
// their argument blocks. A back end answers IsFuncSupported with TRUE for its own ids only.

#include "linkwell/Types.h"

// Serial port back end ("Serial"; the network back ends take those of them their protocol
// can carry, see their IsFuncSupported). The argument block holds at least 3 bytes.
//  FN_SERIAL_WAIT_CHAR: byte 0 the character, bytes 1..2 the timeout in ms (low byte first).
//  FN_SERIAL_SET_DTR:   byte 0: 0 switches DTR off, any other value on.
//  FN_SERIAL_PURGE:     byte 0: SERIAL_PURGE_* flags, combined.
inline constexpr DWORD FN_SERIAL_WAIT_CHAR = 201;
inline constexpr DWORD FN_SERIAL_SET_DTR = 202;
inline constexpr DWORD FN_SERIAL_PURGE = 203;

// Purge flags of FN_SERIAL_PURGE. The abort flags end a Send or Receive that is in progress
// in another thread (it fails with SERIAL_ERR_SYSTEM + ECANCELED); the clear flags discard
// bytes waiting in the port's buffers.
inline constexpr BYTE SERIAL_PURGE_ABORT_WRITE = 0x01;
inline constexpr BYTE SERIAL_PURGE_ABORT_READ = 0x02;
inline constexpr BYTE SERIAL_PURGE_CLEAR_OUTPUT = 0x04;
inline constexpr BYTE SERIAL_PURGE_CLEAR_INPUT = 0x08;

// USB module back end ("DLP2232"). `args` is the facade's 32-byte block (bytes as listed)
// or, for the EEPROM functions, a d2xx::ProgramData record (D2xxTypes.h).
inline constexpr DWORD FN_DLP_WAIT_LINE = 101;    // [0] level 0/1, [1..2] timeout ms (LE)
inline constexpr DWORD FN_DLP_RESET = 102;        // pulse ADBUS4 high for "Reset Duration"
inline constexpr DWORD FN_DLP_RESET_CLOCK = 103;  // [0..1] new clock divisor (LE)
inline constexpr DWORD FN_DLP_SET_LINE = 104;     // [0] 1 = ACBUS2 high, other = low
inline constexpr DWORD FN_DLP_WRITE_EEPROM = 105; // program the EEPROM, then re-enumerate
inline constexpr DWORD FN_DLP_READ_EEPROM = 106;  // fill the record from the EEPROM
