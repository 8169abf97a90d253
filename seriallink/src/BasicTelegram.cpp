/*
 * Reads and builds the byte frames in m_serialTelegram, laid out as two sync bytes, a header at
 * position 2 (kind in bits 7..5, L in the low bits), the type at 3, data and ID from 4, status at
 * L+1 and the 8-bit sum at L+2. Decoding runs decapsulateCommon (check, type, kind, status), then
 * decodeDataID and decodeTypeName. Encoding fills the header and status, lets encodeDataID place
 * data and ID, and writes the sum last, since it covers every byte before it. m_length must be set
 * before either path, because neither reads it from the header.
 */
#include "linkwell/BasicTelegram.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace TelegramStructure {

namespace {

// Most significant byte first: bytes 12 34 with count 2 give 0x1234.
std::uint64_t readBigEndian(const BYTE* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Fills from the last byte backwards, so value 0x1234 with count 2 writes 12 34; bits above count
// bytes are dropped.
void writeBigEndian(BYTE* bytes, int count, std::uint64_t value) {
    for (int i = count - 1; i >= 0; --i) {
        bytes[i] = static_cast<BYTE>(value & 0xFF);
        value >>= 8;
    }
}

// Types with four data bytes at 4..7 and a 32-bit ID at 8..11.
bool hasFourByteLayout(BYTE org) {
    return (org >= ORG_RPS && org <= ORG_SYS) || org == ORG_MDA;
}

} // namespace

BasicTelegram::BasicTelegram()
    : m_serialTelegram{}, m_length(0), m_org(0), m_kind(0), m_valid(FALSE), m_time{},
      m_errorCode(0), m_status(0), m_data(0), m_id(0), m_dataCount(0), m_dataOffset(0) {}

BasicTelegram::~BasicTelegram() = default;

BasicTelegram& BasicTelegram::operator=(const BasicTelegram& other) {
    if (this != &other)
        CopyStruct(other, *this);
    return *this;
}

BasicTelegram::BasicTelegram(BasicTelegram&& other) noexcept
    : CErrorHandler(other), m_length(other.m_length), m_org(other.m_org), m_kind(other.m_kind),
      m_valid(other.m_valid), m_typeName(std::move(other.m_typeName)), m_time(other.m_time),
      m_errorCode(other.m_errorCode), m_status(other.m_status), m_data(other.m_data),
      m_id(other.m_id), m_dataBytes(std::move(other.m_dataBytes)), m_dataCount(other.m_dataCount),
      m_dataOffset(other.m_dataOffset) {
    std::memcpy(m_serialTelegram, other.m_serialTelegram, sizeof m_serialTelegram);
}

BasicTelegram& BasicTelegram::operator=(BasicTelegram&& other) noexcept {
    if (this == &other)
        return *this;
    std::memcpy(m_serialTelegram, other.m_serialTelegram, sizeof m_serialTelegram);
    m_length = other.m_length;
    m_org = other.m_org;
    m_kind = other.m_kind;
    m_valid = other.m_valid;
    m_typeName = std::move(other.m_typeName);
    m_time = other.m_time;
    m_errorCode = other.m_errorCode;
    m_status = other.m_status;
    m_data = other.m_data;
    m_id = other.m_id;
    m_dataBytes = std::move(other.m_dataBytes);
    m_dataCount = other.m_dataCount;
    m_dataOffset = other.m_dataOffset;
    return *this;
}

void BasicTelegram::CopyStruct(const BasicTelegram& from, BasicTelegram& to) {
    std::memcpy(to.m_serialTelegram, from.m_serialTelegram, sizeof to.m_serialTelegram);
    to.m_length = from.m_length;
    to.m_org = from.m_org;
    to.m_kind = from.m_kind;
    to.m_valid = from.m_valid;
    to.m_typeName = from.m_typeName;
    to.m_time = from.m_time;
    to.m_errorCode = from.m_errorCode;
    to.m_status = from.m_status;
    to.m_data = from.m_data;
    to.m_id = from.m_id;
    to.m_dataBytes = from.m_dataBytes;
    to.m_dataCount = from.m_dataCount;
    to.m_dataOffset = from.m_dataOffset;
}

void BasicTelegram::clearVar() {
    std::memset(m_serialTelegram, 0, sizeof m_serialTelegram);
}

BOOL BasicTelegram::FormatErrorMsg(UINT code, std::string& text) {
    const char* known = linkwell::ErrorText(linkwell::EErrorSource::Telegram, code);
    text = known ? known : linkwell::kUnknownErrorText;
    return TRUE;
}

BOOL BasicTelegram::checksum(BYTE* out) {
    // The header holds L in 5 bits, so L+2 stays inside the frame; a length set by hand
    // beyond that never reads or writes past it.
    if (m_length + 2 >= SERIAL_TELEGRAM_SIZE)
        return FALSE;
    // For L = 11 the sum covers positions 2..12 and is compared with position 13; the byte is
    // truncated, so 0x1F3 gives 0xF3.
    const int last = m_length + 1;
    unsigned sum = 0;
    for (int i = 2; i <= last; ++i)
        sum += m_serialTelegram[i];
    const BYTE result = static_cast<BYTE>(sum);
    if (out)
        *out = result;
    return result == m_serialTelegram[m_length + 2] ? TRUE : FALSE;
}

BOOL BasicTelegram::decapsulateCommon() {
    // The frame fields below are read even when the check fails; only m_valid and the error mark
    // the failure.
    if (checksum(nullptr)) {
        m_valid = TRUE;
    } else {
        m_errorCode = ERR_CHECKSUM;
        SetError(ERR_CHECKSUM);
        m_valid = FALSE;
    }
    m_org = m_serialTelegram[3];
    m_kind = (m_serialTelegram[2] >> 5) & 0x07;
    // Reads the status at L+1 only while that index is inside the frame, otherwise it is 0.
    m_status = m_length + 1 < SERIAL_TELEGRAM_SIZE ? m_serialTelegram[m_length + 1] : 0;
    // Cleared so that a type decodeDataID does not handle keeps no value from an earlier telegram.
    m_data = 0;
    m_id = 0;
    return m_valid;
}

BOOL BasicTelegram::decapsulateRRT() {
    // Returns TRUE even on a failed check; callers look at m_valid.
    decapsulateCommon();
    decodeDataID();
    decodeTypeName();
    return TRUE;
}

BOOL BasicTelegram::decapsulateRCT(BYTE* data, BYTE* count) {
    if (!decapsulateCommon())
        return FALSE;
    m_typeName = "RCT";
    if (data && count) {
        // The L-2 bytes after the type are copied, e.g. 4 for L = 6, so `data` must hold that
        // many.
        const int n = m_length >= 2 ? m_length - 2 : 0;
        *count = static_cast<BYTE>(n);
        std::memcpy(data, m_serialTelegram + 4, static_cast<size_t>(n));
    }
    return TRUE;
}

BOOL BasicTelegram::decodeDataID() {
    const BYTE* frame = m_serialTelegram;
    if (hasFourByteLayout(m_org)) {
        m_data = static_cast<std::int64_t>(readBigEndian(frame + 4, 4));
        m_id = static_cast<DWORD>(readBigEndian(frame + 8, 4));
    } else if (m_org == ORG_6DT) {
        m_data = static_cast<std::int64_t>(readBigEndian(frame + 4, 6));
        m_id = static_cast<DWORD>(readBigEndian(frame + 10, 2));
    } else if (m_length >= 7 && m_length + 2 < SERIAL_TELEGRAM_SIZE) {
        m_dataCount = static_cast<BYTE>(m_length - 7);
        m_dataOffset = 4;
        m_dataBytes.assign(frame + 4, frame + 4 + m_dataCount);
        m_id = static_cast<DWORD>(readBigEndian(frame + m_length - 3, 4));
    }
    return TRUE;
}

BOOL BasicTelegram::encodeDataID() {
    BYTE* frame = m_serialTelegram;
    const auto data = static_cast<std::uint64_t>(m_data);
    if (hasFourByteLayout(m_org)) {
        writeBigEndian(frame + 4, 4, data & 0xFFFFFFFFu);
        writeBigEndian(frame + 8, 4, m_id);
    } else if (m_org == ORG_6DT) {
        // The 48-bit data goes to positions 4..9 and the low 16 ID bits to 10..11.
        writeBigEndian(frame + 4, 6, data & 0xFFFFFFFFFFFFull);
        writeBigEndian(frame + 10, 2, m_id & 0xFFFFu);
    } else {
        SetError(ERR_UNKNOWN_ORG);
        return FALSE;
    }
    return TRUE;
}

BOOL BasicTelegram::decodeTypeName() {
    // t is status bits 5..4 and u is data bits 31..29; the RPS names are chosen by t first and by
    // u only when t is 2.
    const int t = (m_status >> 4) & 3;
    const auto u = static_cast<int>((static_cast<std::uint64_t>(m_data) >> 29) & 0x07);
    const char* name = "UNKNOWN";
    switch (m_org) {
    case ORG_RPS:
        if (t == 0 || t == 1)
            name = "RPS-KBX61";
        else if (t == 3)
            name = "RPS-KBX6x";
        else if (u == 0 || u == 3)
            name = "RPS-KBX6x";
        else if (u == 6 || u == 7)
            name = "RPS-WHG40xx";
        else
            name = "RPS";
        break;
    case ORG_1BS:
        name = t == 0 ? "1BS-SNV85" : t == 1 ? "1BS-DQS50" : "1BS";
        break;
    case ORG_4BS:
        name = t == 0 ? "4BS-SNV7x" : "4BS";
        break;
    case ORG_CREC:
        name = "CREC";
        break;
    case ORG_SYS:
        name = "SYS";
        break;
    case ORG_6DT:
        name = "6DT";
        break;
    case ORG_MDA:
        name = "MDA";
        break;
    default:
        break;
    }
    m_typeName = name;
    // A non-zero repeater count (status bits 3..0) adds '#' to the name.
    if ((m_status & 0x0F) != 0)
        m_typeName += '#';
    return TRUE;
}

BOOL BasicTelegram::encapsulateTRT() {
    BYTE* frame = m_serialTelegram;
    frame[0] = SYNC_BYTE1;
    frame[1] = SYNC_BYTE2;
    // Header bits 7..5 are 011 and the low bits hold L.
    frame[2] = static_cast<BYTE>(0x60 | m_length);
    frame[3] = m_org;
    // ORed into position 12, which is L+1 for L = 11, so the frame must be cleared (clearVar)
    // beforehand or old status bits remain.
    frame[12] |= m_status;
    m_kind = KIND_TRT;
    if (!encodeDataID())
        return FALSE;
    BYTE sum = 0;
    // The sum is taken after data and ID are in place, because it covers them.
    checksum(&sum);
    if (m_length + 2 < SERIAL_TELEGRAM_SIZE)
        frame[m_length + 2] = sum;
    m_valid = TRUE;
    decodeTypeName();
    return TRUE;
}

BOOL BasicTelegram::encapsulateTCT(BYTE org, const BYTE* data, BYTE count) {
    // Command frames carry `count` bytes after the type: count 3 gives L 5, header 0xA5, data at
    // 4..6 and the sum of positions 2..6 at 7.
    const int length = count + 2;
    m_length = static_cast<BYTE>(length);
    if (count > MAX_TCT_DATA_BYTES) {
        SetError(ERR_TOO_MANY_DATA);
        return FALSE;
    }
    BYTE* frame = m_serialTelegram;
    frame[0] = SYNC_BYTE1;
    frame[1] = SYNC_BYTE2;
    frame[2] = static_cast<BYTE>(0xA0 | m_length);
    frame[3] = org;
    m_org = org;
    m_typeName = "TCT";
    m_kind = KIND_TCT;
    if (data)
        std::memcpy(frame + 4, data, count);
    BYTE sum = 0;
    checksum(&sum);
    frame[m_length + 2] = sum;
    m_valid = TRUE;
    return TRUE;
}

} // namespace TelegramStructure
