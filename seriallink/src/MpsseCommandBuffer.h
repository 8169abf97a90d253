#pragma once

#include "linkwell/Types.h"

#include <vector>

// Command bytes of the FT2232's synchronous serial engine used by the USB module back end.
namespace mpsse {
inline constexpr BYTE CLOCK_BYTES_OUT_FALLING_MSB = 0x11; // length lo, hi (count - 1), data
inline constexpr BYTE CLOCK_BYTES_IN_RISING_MSB = 0x24;   // length lo, hi (count - 1)
inline constexpr BYTE SET_LOW_BYTE = 0x80;                // value, direction (ADBUS0..7)
inline constexpr BYTE GET_LOW_BYTE = 0x81;
inline constexpr BYTE SET_HIGH_BYTE = 0x82; // value, direction (ACBUS0..7)
inline constexpr BYTE GET_HIGH_BYTE = 0x83;
inline constexpr BYTE LOOPBACK_OFF = 0x85;
inline constexpr BYTE SET_CLOCK_DIVISOR = 0x86; // divisor lo, hi
inline constexpr BYTE WAIT_WHILE_LOW = 0x88;    // wait until ADBUS5 is high
inline constexpr BYTE WAIT_WHILE_HIGH = 0x89;   // wait until ADBUS5 is low
// Two invalid commands; the engine answers each with 0xFA and the command byte.
inline constexpr BYTE BAD_COMMAND_1 = 0xAA;
inline constexpr BYTE BAD_COMMAND_2 = 0xAB;
// Largest number of bytes one clocking command moves.
inline constexpr DWORD MAX_CLOCK_BYTES = 0x10000;
} // namespace mpsse

// The commands collected for one write to the chip. Fixed capacity; appending to a full
// buffer drops the byte, so callers execute before it fills (see CDLP2232Device).
class CMpsseCommandBuffer {
public:
    static constexpr DWORD CAPACITY = 0x20000;

    CMpsseCommandBuffer() : m_bytes(CAPACITY) {}

    void Append(BYTE value) {
        if (m_count < CAPACITY) {
            m_bytes[m_count++] = value;
        }
    }
    void Append(const BYTE* data, DWORD count) {
        for (DWORD i = 0; i < count; ++i) {
            Append(data[i]);
        }
    }
    // A clocking command for `count` bytes (1 .. MAX_CLOCK_BYTES): opcode, count - 1.
    void AppendClockCommand(BYTE opcode, DWORD count) {
        const DWORD length = count - 1;
        Append(opcode);
        Append(static_cast<BYTE>(length & 0xFF));
        Append(static_cast<BYTE>((length >> 8) & 0xFF));
    }
    void Clear() { m_count = 0; }

    const BYTE* Data() const { return m_bytes.data(); }
    DWORD Size() const { return m_count; }

private:
    std::vector<BYTE> m_bytes;
    DWORD m_count = 0;
};
