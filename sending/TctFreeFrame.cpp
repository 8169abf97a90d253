/*
 * Holds one editable TCT frame in a telegram's serial buffer together with its length, and keeps
 * the header byte and checksum in step with the edits. SetLength and Load change the length and
 * then rewrite the header and checksum, while SetBytes and SetByte only store and leave the
 * checksum to RecomputeChecksum. The clipboard methods move the frame to and from hexadecimal
 * text, Telegram copies it out for sending, and the static helpers label and place the fields.
 */
#include "sending/TctFreeFrame.h"

#include <algorithm>
#include <cstdio>

namespace sending {

using TelegramStructure::BasicTelegram;

namespace {

// Positions 0 to 10 go in the first column, the rest in the second.
constexpr int kFirstColumnRows = 11;

// Hexadecimal digits at the start of `text` (after nothing else), as strtoul would read
// them; 0 when there are none.
BYTE ParseHexByte(std::string_view text) {
    unsigned value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0)
            break;
        // Keeping 24 bits and then the low byte means the last two digits decide: "1A3" gives
        // 0xA3.
        value = ((value << 4) | static_cast<unsigned>(digit)) & 0xFFFFFFu;
    }
    return static_cast<BYTE>(value);
}

} // namespace

CTctFreeFrame::CTctFreeFrame() {
    m_frame.m_serialTelegram[0] = TelegramStructure::SYNC_BYTE1;
    m_frame.m_serialTelegram[1] = TelegramStructure::SYNC_BYTE2;
    m_frame.m_kind = TelegramStructure::KIND_TCT;
    // The header length is three less than the frame's byte count: 13 bytes give 10.
    m_frame.m_length = static_cast<BYTE>(m_length - 3);
}

BYTE CTctFreeFrame::Byte(int position) const {
    if (position < 0 || position >= TelegramStructure::SERIAL_TELEGRAM_SIZE)
        return 0;
    return m_frame.m_serialTelegram[position];
}

std::vector<BYTE> CTctFreeFrame::Bytes() const {
    return {m_frame.m_serialTelegram, m_frame.m_serialTelegram + m_length};
}

void CTctFreeFrame::SetLength(int length) {
    // The old checksum position is zeroed first, so it does not stay behind as a parameter when
    // the frame grows.
    m_frame.m_serialTelegram[m_length - 1] = 0;
    m_length = std::clamp(length, kMinLength, kMaxLength);
    ApplyHeader();
    RecomputeChecksum();
}

void CTctFreeFrame::Load(const std::vector<BYTE>& bytes) {
    const int length = std::clamp(static_cast<int>(bytes.size()), kMinLength, kMaxLength);
    // Positions past the given bytes are zero-filled; the sync bytes come from the entry as well.
    for (int i = 0; i < length; ++i)
        m_frame.m_serialTelegram[i] = i < static_cast<int>(bytes.size()) ? bytes[i] : BYTE{0};
    m_length = length;
    ApplyHeader();
    RecomputeChecksum();
}

void CTctFreeFrame::SetBytes(const std::vector<BYTE>& values) {
    const int count = std::min(static_cast<int>(values.size()), m_length);
    for (int i = 0; i < count; ++i)
        m_frame.m_serialTelegram[i] = values[i];
}

void CTctFreeFrame::SetByte(int position, BYTE value) {
    if (position >= 0 && position < m_length)
        m_frame.m_serialTelegram[position] = value;
}

void CTctFreeFrame::RecomputeChecksum() {
    unsigned sum = 0;
    // From the header to the byte before the checksum: a 5-byte frame sums positions 2 and 3 into
    // position 4.
    for (int i = 2; i <= m_length - 2; ++i)
        sum += m_frame.m_serialTelegram[i];
    m_frame.m_serialTelegram[m_length - 1] = static_cast<BYTE>(sum);
}

void CTctFreeFrame::ClearBytes() {
    // The sync bytes and header at positions 0 to 2 are kept.
    for (int i = 3; i < m_length; ++i)
        m_frame.m_serialTelegram[i] = 0;
}

std::string CTctFreeFrame::ClipboardText() const {
    std::string text;
    char line[8];
    for (int i = 0; i < m_length; ++i) {
        std::snprintf(line, sizeof line, "0x%02X\n", m_frame.m_serialTelegram[i]);
        text += line;
    }
    return text;
}

void CTctFreeFrame::ImportClipboard(std::string_view text) {
    std::string compact;
    for (char c : text)
        if (c != ' ')
            compact += c;
    // Only the first item decides whether every line loses a two-character prefix.
    const bool prefixed = compact.rfind("0x", 0) == 0;
    std::size_t start = 0;
    for (int line = 0; start <= compact.size(); ++line) {
        const std::size_t end = compact.find('\n', start);
        std::string item =
            compact.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty line ends the import.
        if (item.empty())
            break;
        if (prefixed)
            item.erase(0, std::min<std::size_t>(2, item.size()));
        if (item.size() > 2)
            item.erase(2, 1); // the carriage return of a CR LF line end
        // Nothing is written past the frame: the length stays as it is.
        if (line >= 3 && line < m_length)
            m_frame.m_serialTelegram[line] = ParseHexByte(item);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    RecomputeChecksum();
}

BasicTelegram CTctFreeFrame::Telegram() const {
    BasicTelegram telegram = m_frame;
    telegram.m_kind = TelegramStructure::KIND_TCT;
    telegram.m_valid = TRUE;
    telegram.m_typeName = "TCT";
    telegram.m_org = m_frame.m_serialTelegram[3];
    telegram.m_length = static_cast<BYTE>(m_length - 3);
    return telegram;
}

std::string CTctFreeFrame::Label(int position, int length) {
    switch (position) {
    case 0:
        return "Preamble 1:";
    case 1:
        return "Preamble 2:";
    case 2:
        return "Header:";
    case 3:
        return "Org:";
    default:
        break;
    }
    if (position == length - 1)
        return "Checksum:";
    char label[24];
    // Parameters count from position 4, which gives "Param 00"; in a 13-byte frame position 12 is
    // the checksum instead.
    std::snprintf(label, sizeof label, "Param %02d:", position - 4);
    return label;
}

bool CTctFreeFrame::IsReadOnly(int position, int length) {
    // Sync bytes, header and checksum cannot be edited.
    return position <= 2 || position == length - 1;
}

SByteFieldGeometry CTctFreeFrame::Geometry(int position) {
    const bool first = position < kFirstColumnRows;
    const int row = first ? position : position - kFirstColumnRows;
    SByteFieldGeometry g;
    g.labelLeft = first ? 20 : 150;
    g.labelRight = first ? 79 : 209;
    g.fieldLeft = first ? 80 : 210;
    g.fieldRight = first ? 130 : 250;
    // Position 11 starts the second column at top 50; position 10 sits at 50 + 10 × 23 = 280.
    g.top = 50 + row * 23;
    g.height = 20;
    return g;
}

void CTctFreeFrame::ApplyHeader() {
    const int l = m_length - 3;
    m_frame.m_length = static_cast<BYTE>(l);
    // The kind goes in the top three bits above the length: 13 bytes give 10 in the low bits.
    m_frame.m_serialTelegram[2] = static_cast<BYTE>(l | (TelegramStructure::KIND_TCT << 5));
}

} // namespace sending
