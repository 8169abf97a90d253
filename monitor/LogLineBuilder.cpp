/*
 * Turns decoded telegrams into log rows: each Build function fills the window cells of a LogRow
 * and, for lines written to the file, assembles row.fileLine from the File pieces in column order:
 * number, time, body, subtelegrams, checksum, statistics, receiver, raw bytes. The builder's state
 * ties the lines together: m_lineCounter is advanced once per numbered line before its file text
 * is built, m_lastStat supplies the timing cells, and m_lastColour drives the white and yellow
 * alternation. Frame positions computed from m_length go through FrameByte and BytesUpTo.
 */
#include "monitor/LogLineBuilder.h"

#include "monitor/LineFormat.h"
#include "monitor/TimeText.h"

#include <algorithm>
#include <cmath>

namespace monitor {

using TelegramStructure::BasicTelegram;
using TelegramStructure::SERIAL_TELEGRAM_SIZE;

namespace {

// Frame byte `i`, or 0 outside the frame.
BYTE FrameByte(const BasicTelegram& t, int i) {
    // Used where the position depends on the telegram, such as byte 13 or the checksum at m_length
    // + 2, so a large length yields 0 instead of a read past the frame.
    return i >= 0 && i < SERIAL_TELEGRAM_SIZE ? t.m_serialTelegram[i] : 0;
}

// Number of frame bytes 0..last that lie inside the frame.
int BytesUpTo(int last) {
    // Example: m_length 10 gives last 12 and 13 bytes (0..12); a negative last gives 0, and a last
    // at or beyond the frame end is cut to SERIAL_TELEGRAM_SIZE.
    return std::clamp(last + 1, 0, SERIAL_TELEGRAM_SIZE);
}

// The frame's checksum byte (position L+2) matches the sum of positions 2..L+1.
bool ChecksumRight(const BasicTelegram& t) {
    const int position = t.m_length + 2;
    // A checksum position outside the frame counts as wrong, so the file line shows FAIL.
    if (position >= SERIAL_TELEGRAM_SIZE)
        return false;
    unsigned sum = 0;
    for (int i = 2; i < position; ++i)
        sum += t.m_serialTelegram[i];
    // The BYTE cast keeps the sum modulo 256, which is what the frame's single checksum byte
    // holds.
    return static_cast<BYTE>(sum) == t.m_serialTelegram[position];
}

void HexCell(std::string& cell, std::uint64_t value, int digits = 1) {
    cell.assign("0x");
    linefmt::AppendHex(cell, value, digits);
}

} // namespace

CLogLineBuilder::CLogLineBuilder(const CCommandNameTable& commands) : m_commands(commands) {}

std::string CLogLineBuilder::ResultMessage(DWORD code) {
    // A default BasicTelegram serves as the object on which FormatErrorMsg fills the text for the
    // code.
    BasicTelegram texts;
    std::string message;
    texts.FormatErrorMsg(code, message);
    return message;
}

bool CLogLineBuilder::StatOverflowed() const {
    // -1 in the mean or the deviation marks statistics that overflowed; such lines are drawn
    // violet.
    return m_lastStat.m_meanTimeDifference == -1 || m_lastStat.m_deviation == -1;
}

DWORD CLogLineBuilder::NextAlternatingColour() {
    // Any last colour other than white gives white, so with the initial yellow the first
    // alternating line is white, as is the first one after a command line.
    m_lastColour = m_lastColour != kLogColourWhite ? kLogColourWhite : kLogColourYellow;
    return m_lastColour;
}

void CLogLineBuilder::Begin(LogRow& row, const char* type) {
    // Every Build starts here, so no cell from the row's previous use survives.
    row.Clear();
    row.cells[LOG_COL_TYPE].assign(type);
}

void CLogLineBuilder::NumberCell(LogRow& row) {
    // Advanced before formatting, so the first line after ResetLineCounter is numbered 1.
    m_lineCounter += 1;
    std::string& cell = row.cells[LOG_COL_NR];
    linefmt::AppendFixed(cell, m_lineCounter, 0);
}

void CLogLineBuilder::TimeCells(const BasicTelegram& t, LogRow& row) {
    const SYSTEMTIME& time = t.m_time;
    CTimeText::AppendClockMs(row.cells[LOG_COL_TIME], time, '.');
    CTimeText::AppendDayFirstDate(row.cells[LOG_COL_DATE], time, 2);
}

void CLogLineBuilder::RawCells(const BasicTelegram& t, int count, LogRow& row) {
    // Resizing keeps the strings already in the row, so their buffers are reused; count 0 empties
    // the list.
    row.raw.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string& cell = row.raw[static_cast<std::size_t>(i)];
        cell.assign("0x");
        linefmt::AppendHexByte(cell, t.m_serialTelegram[i]);
    }
}

void CLogLineBuilder::DataText(const BasicTelegram& t, std::string& out) {
    out.assign("0x");
    // Variable data lists m_dataCount bytes, capped at the storage size; otherwise m_data's low 32
    // bits appear as eight hex digits.
    if (t.m_dataCount > 0) {
        const std::size_t count = std::min<std::size_t>(t.m_dataCount, t.m_dataBytes.size());
        for (std::size_t i = 0; i < count; ++i)
            linefmt::AppendHexByte(out, t.m_dataBytes[i]);
    } else {
        linefmt::AppendHex(out, static_cast<std::uint64_t>(t.m_data) & 0xFFFFFFFFu, 8);
    }
}

// Cells shared by radio and checksum-error lines.
void CLogLineBuilder::RadioCells(const BasicTelegram& t, LogRow& row) {
    NumberCell(row);
    HexCell(row.cells[LOG_COL_CHOICE], t.m_org);
    row.cells[LOG_COL_PRODTYPE] = t.m_typeName;
    DataText(t, row.cells[LOG_COL_DATA]);
    HexCell(row.cells[LOG_COL_ID], t.m_id);
    linefmt::AppendFixed(row.cells[LOG_COL_DIFTIME], m_lastStat.m_timeDifference, 3);
    if (m_moduleType.ReportsSubtelegrams())
        linefmt::AppendDec(row.cells[LOG_COL_NUMSUBTEL], FrameByte(t, 13));
    TimeCells(t, row);
    HexCell(row.cells[LOG_COL_STATUS], t.m_status, 2);
    linefmt::AppendFixed(row.cells[LOG_COL_MEAN], m_lastStat.m_meanTimeDifference, 3);
    linefmt::AppendFixed(row.cells[LOG_COL_DEVIATION], m_lastStat.m_deviation, 3);
    // m_length + 2 includes the checksum byte, so the raw list ends with it.
    RawCells(t, BytesUpTo(t.m_length + 2), row);
}

// --- log file pieces ------------------------------------------------------------------------

void CLogLineBuilder::FileNumber(std::string& out) const {
    // Reads the counter NumberCell already advanced for this line, so window and file show the
    // same number.
    linefmt::AppendFixed(out, m_lineCounter, 0, 7);
    out += " | ";
}

void CLogLineBuilder::FileTime(const SYSTEMTIME& time, TimeLayout layout, std::string& out) {
    CTimeText::AppendYearFirstDate(out, time);
    out += " | ";
    CTimeText::AppendClock(out, time);
    // The three layouts differ only in the separator before the milliseconds.
    switch (layout) {
    case TimeLayout::Radio:
        out += " | ";
        break;
    case TimeLayout::Compact:
        out += '|';
        break;
    case TimeLayout::Comma:
        out += ',';
        break;
    }
    linefmt::AppendDecWidth(out, time.wMilliseconds, 4);
    out += " |";
}

void CLogLineBuilder::FileRadioBody(const BasicTelegram& t, std::string& out) {
    out += ' ';
    linefmt::AppendHex(out, t.m_org, 2);
    out += " | ";
    linefmt::AppendHexWidth(out, t.m_id, 8);
    out += " | ";
    // Variable data: each byte framed by blanks, then the status byte; fixed data: frame bytes 4
    // to 7 and byte 12 taken straight from the frame.
    if (t.m_dataCount > 0) {
        const std::size_t count = std::min<std::size_t>(t.m_dataCount, t.m_dataBytes.size());
        for (std::size_t i = 0; i < count; ++i) {
            out += ' ';
            linefmt::AppendHexByte(out, t.m_dataBytes[i]);
            out += ' ';
        }
        out += "| ";
        linefmt::AppendHexByte(out, t.m_status);
        out += " | ";
        return;
    }
    for (int i = 4; i <= 7; ++i) {
        linefmt::AppendHexByte(out, t.m_serialTelegram[i]);
        out += i < 7 ? " " : " | ";
    }
    linefmt::AppendHexByte(out, t.m_serialTelegram[12]);
    out += " |";
}

void CLogLineBuilder::FileCommandBody(const BasicTelegram& t, std::string& out) {
    out += ' ';
    // Unlike the radio body, the choice field is written in decimal.
    linefmt::AppendDec(out, t.m_org, 2);
    out += " | ";
    linefmt::AppendHexWidth(out, t.m_id, 8);
    out += " | ";
    for (int i = 4; i <= 7; ++i) {
        linefmt::AppendHexByte(out, t.m_serialTelegram[i]);
        out += i < 7 ? " " : " | ";
    }
    linefmt::AppendHexByte(out, t.m_serialTelegram[12]);
    out += " |";
}

void CLogLineBuilder::FileSubtelegrams(const BasicTelegram& t, std::string& out) const {
    // Module types without subtelegram reporting write NA instead of byte 13, matching the empty
    // window cell.
    if (!m_moduleType.ReportsSubtelegrams()) {
        out += " NA |";
        return;
    }
    out += ' ';
    linefmt::AppendDec(out, FrameByte(t, 13), 2);
    out += " |";
}

void CLogLineBuilder::FileChecksum(const BasicTelegram& t, bool checked, std::string& out) {
    out += "  ";
    // The byte at m_length + 2 is printed even when unchecked; outside the frame FrameByte makes
    // it 0.
    linefmt::AppendHexByte(out, FrameByte(t, t.m_length + 2));
    out += "  |";
    // Transmitted lines pass checked false and are always marked OK; received lines show FAIL when
    // ChecksumRight rejects the sum.
    out += !checked || ChecksumRight(t) ? "  OK  |" : " FAIL |";
}

void CLogLineBuilder::FileStatistics(const char* type, std::string& out) const {
    linefmt::AppendFixed(out, m_lastStat.m_timeDifference, 3, 8);
    out += " | ";
    // The mean gets four decimals, the time difference and deviation three.
    linefmt::AppendFixed(out, m_lastStat.m_meanTimeDifference, 4, 8);
    out += " |";
    linefmt::AppendFixed(out, m_lastStat.m_deviation, 3, 8);
    out += " |";
    out += type;
}

void CLogLineBuilder::FileReceiver(std::string_view receiver, std::string& out) {
    // An empty name adds nothing, so lines from other ports keep their cell count; "Hall 2"
    // becomes "| Hall_2 ".
    if (receiver.empty())
        return;
    out += "| ";
    for (const char c : receiver) {
        const auto byte = static_cast<unsigned char>(c);
        out += c == '|' || byte <= 0x20 || byte == 0x7F ? '_' : c;
    }
    out += ' ';
}

void CLogLineBuilder::FileEnd(const BasicTelegram& t, std::string& out) const {
    // Raw bytes follow only when that file option is set; the closing "|\n" ends every line.
    if (m_rawBytes) {
        const int count = BytesUpTo(t.m_length + 2);
        for (int i = 0; i < count; ++i) {
            out += '|';
            linefmt::AppendHexByte(out, t.m_serialTelegram[i]);
        }
    }
    out += "|\n";
}

// --- lines ----------------------------------------------------------------------------------

void CLogLineBuilder::BuildRadio(const BasicTelegram& t, LogRow& row, std::string_view receiver) {
    Begin(row, "RRT");
    RadioCells(t, row);
    row.receiver.assign(receiver);
    // A violet line leaves m_lastColour untouched, so the alternation resumes from the last
    // non-violet line.
    row.colour = StatOverflowed() ? kLogColourViolet : NextAlternatingColour();
    row.writeToFile = true;
    FileLine(t, "RRT", TimeLayout::Radio, Body::Radio, true, receiver, row.fileLine);
}

void CLogLineBuilder::BuildChecksumError(const BasicTelegram& t, LogRow& row,
                                         std::string_view receiver) {
    Begin(row, "RRT");
    RadioCells(t, row);
    row.receiver.assign(receiver);
    // Replaces the type name RadioCells set; the colour is always violet and, as for radio lines,
    // not kept in m_lastColour.
    row.cells[LOG_COL_PRODTYPE].assign("WRONG CHECKSUM");
    row.colour = kLogColourViolet;
    row.writeToFile = true;
    FileLine(t, "RRT", TimeLayout::Compact, Body::Radio, true, receiver, row.fileLine);
}

void CLogLineBuilder::FileLine(const BasicTelegram& t, const char* type, TimeLayout layout,
                               Body body, bool received, std::string_view receiver,
                               std::string& out) const {
    FileNumber(out);
    FileTime(t.m_time, layout, out);
    if (body == Body::Radio)
        FileRadioBody(t, out);
    else
        FileCommandBody(t, out);
    if (received)
        FileSubtelegrams(t, out);
    else
        out += " NA |";
    FileChecksum(t, received, out);
    FileStatistics(type, out);
    FileReceiver(receiver, out);
    FileEnd(t, out);
}

void CLogLineBuilder::BuildReceiveError(const BasicTelegram& t, LogRow& row) {
    // No NumberCell: receive errors do not advance the line counter, and their number cell reads
    // "error".
    Begin(row, "ERROR");
    row.cells[LOG_COL_NR].assign("error");
    const std::string message = ResultMessage(t.m_errorCode);
    row.cells[LOG_COL_PRODTYPE] = message;
    TimeCells(t, row);
    // m_length - 1 as last gives m_length bytes without the checksum: m_length 10 gives bytes
    // 0..9, m_length 0 or less none.
    const int count = BytesUpTo(t.m_length - 1);
    RawCells(t, count, row);
    row.colour = kLogColourError;
    row.writeToFile = true;

    std::string& out = row.fileLine;
    out += "  error | ";
    FileTime(t.m_time, TimeLayout::Comma, out);
    // In CSV mode blanks in the message become '_' and the commas pad the following columns; the
    // text form writes the message as it is.
    if (m_csv) {
        std::string joined = message;
        std::replace(joined.begin(), joined.end(), ' ', '_');
        out += joined;
        out += ",,,,";
    } else {
        out += message;
    }
    out += "|  ";
    linefmt::AppendHexByte(out, t.m_serialTelegram[13]);
    out += "  |";
    if (m_csv)
        out += " FAIL ,,,";
    else
        out.append(" FAIL |").append(30, ' ');
    // Raw bytes are appended here whatever the raw-bytes file option says, ending with the same
    // "|\n" as other lines.
    for (int i = 0; i < count; ++i) {
        out += '|';
        linefmt::AppendHexByte(out, t.m_serialTelegram[i]);
    }
    out += "|\n";
}

void CLogLineBuilder::BuildCommandAnswer(const BasicTelegram& t, LogRow& row,
                                         std::string_view receiver) {
    BuildCommandLine(t, "RCT", true, receiver, row);
}

void CLogLineBuilder::BuildCommandLine(const BasicTelegram& t, const char* type, bool received,
                                       std::string_view receiver, LogRow& row) {
    // Shared by RCT (received) and TCT (sent); received selects the comma time layout, the
    // subtelegram count and a checked checksum.
    Begin(row, type);
    row.receiver.assign(receiver);
    NumberCell(row);
    HexCell(row.cells[LOG_COL_CHOICE], t.m_org);
    m_commands.Describe(t, row.cells[LOG_COL_PRODTYPE], row.cells[LOG_COL_DATA]);
    TimeCells(t, row);
    if (received && m_moduleType.ReportsSubtelegrams())
        linefmt::AppendDec(row.cells[LOG_COL_NUMSUBTEL], FrameByte(t, 13));
    RawCells(t, BytesUpTo(t.m_length + 2), row);
    row.colour = StatOverflowed() ? kLogColourViolet : kLogColourCommand;
    // Storing the command colour makes the next alternating line start white again.
    m_lastColour = row.colour;
    row.writeToFile = true;
    FileLine(t, type, received ? TimeLayout::Comma : TimeLayout::Compact, Body::Command, received,
             receiver, row.fileLine);
}

void CLogLineBuilder::BuildTransmittedRadio(const BasicTelegram& t, LogRow& row) {
    Begin(row, "TRT");
    NumberCell(row);
    HexCell(row.cells[LOG_COL_CHOICE], t.m_org);
    row.cells[LOG_COL_PRODTYPE] = t.m_typeName;
    DataText(t, row.cells[LOG_COL_DATA]);
    HexCell(row.cells[LOG_COL_ID], t.m_id);
    TimeCells(t, row);
    RawCells(t, BytesUpTo(t.m_length + 2), row);
    // Unlike a received radio line, a violet transmit line is stored as the last colour, so the
    // next alternating line is white.
    if (StatOverflowed()) {
        row.colour = kLogColourViolet;
        m_lastColour = row.colour;
    } else {
        row.colour = NextAlternatingColour();
    }
    row.writeToFile = true;
    // No receiver and received false: the file line gets NA for subtelegrams and an unchecked OK.
    FileLine(t, "TRT", TimeLayout::Compact, Body::Radio, false, {}, row.fileLine);
}

void CLogLineBuilder::BuildTransmittedCommand(const BasicTelegram& t, LogRow& row) {
    BuildCommandLine(t, "TCT", false, {}, row);
}

void CLogLineBuilder::BuildInfo(std::string_view text, LogRow& row) {
    Begin(row, "INFO");
    row.cells[LOG_COL_PRODTYPE].assign(text);
    row.colour = kLogColourInfo;
    // No number is taken and nothing is appended to fileLine.
    row.writeToFile = false;
}

DWORD CLogLineBuilder::NumberExternalLine(DWORD colour, std::string& number) {
    if (colour == 0) {
        // Example: counter 4 is even, so colour 0 becomes white, the counter goes to 5 and number
        // receives "5".
        const bool even = std::fmod(m_lineCounter, 2.0) == 0;
        colour = even ? kLogColourWhite : kLogColourYellow;
    }
    m_lineCounter += 1;
    number.clear();
    linefmt::AppendFixed(number, m_lineCounter, 0);
    return colour;
}

} // namespace monitor
