#pragma once
// Builds every kind of log window line with its log file text, and keeps the view state
// the lines depend on: the running line number, the statistics entry last updated (whose
// time difference, mean and deviation the lines print), the colour of the last line and
// the module type.

#include "monitor/CommandNameTable.h"
#include "monitor/LogRow.h"
#include "monitor/ModuleType.h"
#include "monitor/StatEntry.h"

#include "linkwell/BasicTelegram.h"

#include <string>
#include <string_view>

namespace monitor {

// User-interface thread only. Keeps a reference to the command name table, which must
// outlive it. Every Build function overwrites the whole row (reusing its room) and reads
// frame bytes only inside the 35-byte frame, whatever m_length says.
//
// Receiver: lines of telegrams relayed from the receivers of a site name the receiver that
// heard them (`receiver` not empty): in the row's receiver cell, and in the file line as one
// more cell after the line type, before the raw bytes. Lines of other ports stay as they
// were. In the file cell every '|', blank or control character of the name becomes '_', so
// the name stays one cell in the text table and in CSV (which drops blanks).
class CLogLineBuilder {
public:
    explicit CLogLineBuilder(const CCommandNameTable& commands);

    // Settings m_bFileExcel (CSV log file) and m_bFileAddSerialProtocolToLogFile (raw
    // frame bytes at the end of every file line).
    void SetFileOptions(bool csv, bool rawBytes) {
        m_csv = csv;
        m_rawBytes = rawBytes;
    }
    void SetModuleType(const ModuleType& type) { m_moduleType = type; }
    const ModuleType& GetModuleType() const { return m_moduleType; }

    // m_lineCounter: advanced by radio, checksum-error, command-answer and transmit lines.
    double LineCounter() const { return m_lineCounter; }
    void ResetLineCounter() { m_lineCounter = 0; }
    // A checksum error that is not shown still uses up its number.
    void SkipLineNumber() { m_lineCounter += 1; }

    // m_lastStat.
    const StatEntry& LastStat() const { return m_lastStat; }
    void SetLastStat(const StatEntry& entry) { m_lastStat = entry; }
    // m_lastColour: colour of the last radio or transmit line.
    DWORD LastColour() const { return m_lastColour; }

    // Radio line (RRT) of a received radio telegram after the choice-index step.
    void BuildRadio(const TelegramStructure::BasicTelegram& t, LogRow& row,
                    std::string_view receiver = {});
    // Radio telegram whose checksum was wrong (result 604).
    void BuildChecksumError(const TelegramStructure::BasicTelegram& t, LogRow& row,
                            std::string_view receiver = {});
    // Broken frame (results 601 to 603): no number; the file text in the form the current
    // file mode needs.
    void BuildReceiveError(const TelegramStructure::BasicTelegram& t, LogRow& row);
    // Answer of the module (kind 4, RCT), named from the command name table.
    void BuildCommandAnswer(const TelegramStructure::BasicTelegram& t, LogRow& row,
                            std::string_view receiver = {});
    // Radio telegram the program sent (kind 3, TRT).
    void BuildTransmittedRadio(const TelegramStructure::BasicTelegram& t, LogRow& row);
    // Command the program sent (kind 5, or kind 7 on-air telegrams; TCT).
    void BuildTransmittedCommand(const TelegramStructure::BasicTelegram& t, LogRow& row);
    // Information line: no number, not written to the file.
    void BuildInfo(std::string_view text, LogRow& row);

    // Number and colour of a line a plug-in adds (AddLogLine): colour 0 picks white for an
    // even and light yellow for an odd line counter before it is advanced; then the counter
    // is advanced and `number` receives it ("%.0f"). Returns the colour to use.
    DWORD NumberExternalLine(DWORD colour, std::string& number);

    // Result text of a receive (601 "The length value of ..." etc.).
    static std::string ResultMessage(DWORD code);

private:
    enum class TimeLayout {
        Radio,   // "hh:mm:ss | ms |"
        Compact, // "hh:mm:ss|ms |"
        Comma,   // "hh:mm:ss,ms |"
    };

    bool StatOverflowed() const;
    DWORD NextAlternatingColour();
    void Begin(LogRow& row, const char* type);
    void NumberCell(LogRow& row);
    void RadioCells(const TelegramStructure::BasicTelegram& t, LogRow& row);
    void TimeCells(const TelegramStructure::BasicTelegram& t, LogRow& row);
    void RawCells(const TelegramStructure::BasicTelegram& t, int count, LogRow& row);
    static void DataText(const TelegramStructure::BasicTelegram& t, std::string& out);

    enum class Body { Radio, Command };
    // The file line of a telegram line: received ones carry the subtelegram count and a
    // checked checksum, transmitted ones " NA |" and an unchecked one.
    void FileLine(const TelegramStructure::BasicTelegram& t, const char* type, TimeLayout layout,
                  Body body, bool received, std::string_view receiver, std::string& out) const;
    // The command-answer (RCT) and transmitted-command (TCT) lines.
    void BuildCommandLine(const TelegramStructure::BasicTelegram& t, const char* type,
                          bool received, std::string_view receiver, LogRow& row);
    static void FileReceiver(std::string_view receiver, std::string& out);
    void FileNumber(std::string& out) const;
    static void FileTime(const SYSTEMTIME& time, TimeLayout layout, std::string& out);
    static void FileRadioBody(const TelegramStructure::BasicTelegram& t, std::string& out);
    static void FileCommandBody(const TelegramStructure::BasicTelegram& t, std::string& out);
    void FileSubtelegrams(const TelegramStructure::BasicTelegram& t, std::string& out) const;
    static void FileChecksum(const TelegramStructure::BasicTelegram& t, bool checked,
                             std::string& out);
    void FileStatistics(const char* type, std::string& out) const;
    void FileEnd(const TelegramStructure::BasicTelegram& t, std::string& out) const;

    const CCommandNameTable& m_commands;
    ModuleType m_moduleType = kModuleTypes[0];
    bool m_csv = false;
    bool m_rawBytes = false;
    double m_lineCounter = 0;
    StatEntry m_lastStat;
    DWORD m_lastColour = kLogColourYellow;
};

} // namespace monitor
