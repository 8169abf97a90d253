#pragma once

#include "linkwell/BasicTelegram.h"
#include "linkwell/linkwell_export.h"

#include <cstdint>

namespace TelegramStructure {

// Base of the radio-level telegrams: the frame bytes hold an on-air telegram instead of a
// serial one. Positions 0..2 are A5 5A and the header 0xE0 | L (kind 7, on-air length L);
// the on-air telegram runs from position 3 (its type code) to its check byte at L+2.
// Kind-7 frames always go to the module as 14 bytes, so bytes after L+2 stay 0.
//
// The check functions read the frame with L = m_length; an m_length whose check position
// would lie outside the 35-byte frame yields 0 and writes nothing. Not synchronised.
class LINKWELL_EXPORT BasicTelegram_AIR : public virtual BasicTelegram {
public:
    BasicTelegram_AIR() = default;
    BasicTelegram_AIR(const BasicTelegram_AIR&) = default;
    BasicTelegram_AIR& operator=(const BasicTelegram_AIR&) = default;
    ~BasicTelegram_AIR() override;

    // Check byte of a long telegram sent with a checksum: the sum of positions 3..L+1
    // modulo 256.
    BYTE AirChecksum8Bit() const;
    // Check byte of a long telegram sent with a CRC: CRC-8 with polynomial 0x07, initial
    // value 0, most significant bit first, no final inversion, over positions 3..L+2. The
    // check position L+2 is included and must still be 0.
    BYTE Air8BitCRC() const;
    // Check nibble of a short telegram: s = sum of positions 3..L+2, where position L+2
    // holds the ID's low nibble above a zero low nibble; the result (high nibble of s plus
    // low nibble of s) AND 0x0F is ORed into the low nibble of position L+2 and returned.
    BYTE AirChecksum4Bit();

protected:
    // The part of clearVar shared by every radio-level class: zero frame and m_id, kind 7,
    // the given on-air type and length, header written.
    void resetAirFrame(BYTE org, BYTE length);
    // Starts a new on-air telegram of length `length`: header written, positions 3..34
    // zeroed. Leaves m_org, m_id and m_data alone.
    void beginAirFrame(BYTE length);
    // Writes positions 0..2, m_length and m_kind only.
    void writeAirHeader(BYTE length);

    // Long telegram: type code m_org at position 3, `count` data bytes from position 4,
    // then the low `idBytes` bytes of m_id, `status` and the check byte.
    void buildLongTelegram(BYTE length, const BYTE* data, int count, int idBytes, BYTE status,
                           BYTE checkType);
    // Writes the ID from `position`, then the status and the check byte at L+2:
    // Air8BitCRC when `checkType` is 1, else AirChecksum8Bit.
    void appendIdStatusCheck(int position, int idBytes, BYTE status, BYTE checkType);

    // Short telegram with a 20-bit ID (L = 4): `first` at position 3, ID bits 19..4 at
    // 4 and 5, ID bits 3..0 above the 4-bit check at 6.
    void buildShort20BitId(BYTE first);
    // Short telegram with a 32-bit ID (L = 6): `first` at position 3, `secondNibble` above
    // ID bits 31..28 at 4, ID bits 27..4 at 5..7, ID bits 3..0 above the check at 8.
    void buildShort32BitId(BYTE first, BYTE secondNibble);
    // Splits the low byte of m_data into the nibble that goes into position 3 and the one
    // that goes into the high half of position 4 (0 when the low byte is below 0x10).
    void splitFreeData(BYTE& first, BYTE& second) const;

private:
    // Position of the check byte, or -1 when m_length puts it outside the frame.
    int checkPosition() const;
    void putBigEndian(int position, int count, std::uint64_t value);
};

} // namespace TelegramStructure
