/*
 * Builds and checks air frames in m_serialTelegram: two sync bytes, a header byte holding the kind
 * and the low five bits of m_length, a payload from byte 3, and a check byte at m_length + 2. Each
 * builder first resets the frame with beginAirFrame, which keeps m_id and m_org. It then places
 * the payload, id and status, and computes the check byte last, so every byte the check covers is
 * final before the check is taken. checkPosition is the shared bound that each checksum and
 * builder tests first.
 */
#include "linkwell/BasicTelegram_AIR.h"

#include <cstring>

namespace TelegramStructure {

namespace {

constexpr int FIRST_AIR_POSITION = 3;
constexpr BYTE KIND_AIR_HEADER = 0xE0; // kind 7 in header bits 7..5
constexpr BYTE CRC8_POLYNOMIAL = 0x07;

} // namespace

BasicTelegram_AIR::~BasicTelegram_AIR() = default;

// Example: m_length 8 puts the check byte at index 10. A length that puts it before byte 3 or past
// the buffer gives -1, and callers then write nothing or return zero.
int BasicTelegram_AIR::checkPosition() const {
    const int position = m_length + 2;
    if (position < FIRST_AIR_POSITION || position >= SERIAL_TELEGRAM_SIZE)
        return -1;
    return position;
}

// Sums the payload bytes before the check byte modulo 256, so the check byte's own value does not
// matter here.
BYTE BasicTelegram_AIR::AirChecksum8Bit() const {
    const int check = checkPosition();
    if (check < 0)
        return 0;
    unsigned sum = 0;
    for (int i = FIRST_AIR_POSITION; i < check; ++i)
        sum += m_serialTelegram[i];
    return static_cast<BYTE>(sum);
}

// MSB-first CRC-8 with polynomial 0x07 and start value 0, run over bytes 3 through the check byte
// itself. That is why appendIdStatusCheck zeroes the check byte before calling this.
BYTE BasicTelegram_AIR::Air8BitCRC() const {
    const int check = checkPosition();
    if (check < 0)
        return 0;
    unsigned crc = 0;
    for (int i = FIRST_AIR_POSITION; i <= check; ++i) {
        crc ^= m_serialTelegram[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? (crc << 1) ^ CRC8_POLYNOMIAL : crc << 1;
        crc &= 0xFF;
    }
    return static_cast<BYTE>(crc);
}

// The sum also covers the check byte. The short builders leave its low nibble zero, and the folded
// nibble is ORed in there. Example: a sum of 0x1F3 keeps 0xF3, and 0xF + 0x3 = 0x12 stores nibble
// 0x2.
BYTE BasicTelegram_AIR::AirChecksum4Bit() {
    const int check = checkPosition();
    if (check < 0)
        return 0;
    unsigned sum = 0;
    for (int i = FIRST_AIR_POSITION; i <= check; ++i)
        sum += m_serialTelegram[i];
    const auto s = static_cast<BYTE>(sum);
    const auto nibble = static_cast<BYTE>(((s >> 4) + (s & 0x0F)) & 0x0F);
    m_serialTelegram[check] |= nibble;
    return nibble;
}

void BasicTelegram_AIR::writeAirHeader(BYTE length) {
    m_length = length;
    m_kind = KIND_AIR;
    m_serialTelegram[0] = SYNC_BYTE1;
    m_serialTelegram[1] = SYNC_BYTE2;
    // Only five bits of the length fit beside the kind, while m_length keeps the full value that
    // checkPosition uses.
    m_serialTelegram[2] = static_cast<BYTE>(KIND_AIR_HEADER | (length & 0x1F));
}

// Full reset of the buffer, m_id and m_org, unlike beginAirFrame, which keeps the id and org for
// the builders.
void BasicTelegram_AIR::resetAirFrame(BYTE org, BYTE length) {
    std::memset(m_serialTelegram, 0, sizeof m_serialTelegram);
    m_id = 0;
    m_org = org;
    writeAirHeader(length);
}

// Clears only from byte 3 on and leaves m_id and m_org alone, since the builders read both right
// after this call.
void BasicTelegram_AIR::beginAirFrame(BYTE length) {
    std::memset(m_serialTelegram + FIRST_AIR_POSITION, 0,
                sizeof m_serialTelegram - FIRST_AIR_POSITION);
    writeAirHeader(length);
}

// Writes the lowest byte into the last slot and shifts right at each step, so the value is
// truncated to count bytes. Example: count 4 and 0x01020304 give 01 02 03 04.
void BasicTelegram_AIR::putBigEndian(int position, int count, std::uint64_t value) {
    for (int i = position + count - 1; i >= position; --i) {
        m_serialTelegram[i] = static_cast<BYTE>(value);
        value >>= 8;
    }
}

void BasicTelegram_AIR::appendIdStatusCheck(int position, int idBytes, BYTE status,
                                            BYTE checkType) {
    const int check = checkPosition();
    // The layouts are fixed per class; a status that would not end right before the check
    // byte means m_length does not belong to this layout, so nothing is written.
    if (check < 0 || position + idBytes + 1 != check)
        return;
    putBigEndian(position, idBytes, m_id);
    m_serialTelegram[position + idBytes] = status;
    // Zeroed first because the CRC includes the check byte; the plain sum never reads it.
    m_serialTelegram[check] = 0;
    // A checkType of 1 picks the CRC; any other value picks the 8-bit sum.
    m_serialTelegram[check] = checkType == 1 ? Air8BitCRC() : AirChecksum8Bit();
    m_valid = TRUE;
}

void BasicTelegram_AIR::buildLongTelegram(BYTE length, const BYTE* data, int count, int idBytes,
                                          BYTE status, BYTE checkType) {
    // Layout: org at byte 3, data from byte 4, then the id, the status and the check byte. Example
    // from CREC_AIR: length 8, one data byte and four id bytes put the id at 5 to 8, the status at
    // 9 and the check byte at 10, matching checkPosition.
    beginAirFrame(length);
    m_serialTelegram[FIRST_AIR_POSITION] = m_org;
    // With count 0 nothing is copied, so data may then be null.
    if (count > 0)
        std::memcpy(m_serialTelegram + FIRST_AIR_POSITION + 1, data, static_cast<size_t>(count));
    appendIdStatusCheck(FIRST_AIR_POSITION + 1 + count, idBytes, status, checkType);
}

void BasicTelegram_AIR::buildShort20BitId(BYTE first) {
    beginAirFrame(4);
    BYTE* f = m_serialTelegram;
    f[3] = first;
    // The 20-bit id spans bytes 4 to 6: bits 19..12, then 11..4, then 3..0 in the high nibble of
    // byte 6. For length 4, byte 6 is also the check byte.
    f[4] = static_cast<BYTE>(m_id >> 12);
    f[5] = static_cast<BYTE>(m_id >> 4);
    f[6] = static_cast<BYTE>((m_id & 0x0F) << 4);
    AirChecksum4Bit();
    m_valid = TRUE;
}

void BasicTelegram_AIR::buildShort32BitId(BYTE first, BYTE secondNibble) {
    beginAirFrame(6);
    BYTE* f = m_serialTelegram;
    f[3] = first;
    // secondNibble takes the high nibble of byte 4 and id bits 31..28 its low nibble. The id's
    // lowest nibble ends in the high half of byte 8, which is the check byte for length 6.
    f[4] = static_cast<BYTE>((secondNibble & 0x0F) << 4 | (m_id >> 28));
    f[5] = static_cast<BYTE>(m_id >> 20);
    f[6] = static_cast<BYTE>(m_id >> 12);
    f[7] = static_cast<BYTE>(m_id >> 4);
    f[8] = static_cast<BYTE>((m_id & 0x0F) << 4);
    AirChecksum4Bit();
    m_valid = TRUE;
}

// Uses only the low byte of m_data. Example: 0x5A splits into 5 and 0xA, while 0x07, with an empty
// high nibble, gives 7 and 0.
void BasicTelegram_AIR::splitFreeData(BYTE& first, BYTE& second) const {
    const auto d = static_cast<BYTE>(m_data);
    if ((d >> 4) != 0) {
        first = static_cast<BYTE>(d >> 4);
        second = d & 0x0F;
    } else {
        first = d;
        second = 0;
    }
}

} // namespace TelegramStructure
