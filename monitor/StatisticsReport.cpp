/*
 * Builds the text reports of the statistics: the summary written by "Save Stat File As", a short
 * error and flag block, and a longer error report. AppendF appends printf-formatted text to a
 * growing string. BuildStatSummary writes a header and the overflow-flag block from
 * BuildErrorSummary. It then lays out each StatLine's cells as right-aligned fixed-width fields,
 * with one more column when any line names receivers.
 */
#include "monitor/StatisticsReport.h"

#include <cstdarg>
#include <cstdio>

namespace monitor {

namespace {

// Field width of each column in the summary table, in StatColumn order. A longer cell is written
// whole and pushes the rest of its row to the right.
constexpr int kSummaryWidths[kStatColumnCount] = {8,  4, 13, 8, 8, 7, 6, 9, 6, 6,
                                                  13, 8, 10, 6, 8, 8, 7, 4, 8};

__attribute__((format(printf, 2, 3))) void AppendF(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // A first pass with a null buffer only measures the text. It uses a copy because that pass
    // consumes the argument list that the second pass still needs.
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A result of 0 or below, from an empty text or an encoding error, appends nothing.
    if (size > 0) {
        const std::size_t old = out.size();
        // One byte more is reserved for the terminating zero that vsnprintf writes; the next
        // resize drops it again.
        out.resize(old + static_cast<std::size_t>(size) + 1);
        std::vsnprintf(out.data() + old, static_cast<std::size_t>(size) + 1, format, args);
        out.resize(old + static_cast<std::size_t>(size));
    }
    va_end(args);
}

const char* YesNo(bool set) {
    return set ? "YES" : "NO";
}

unsigned long long Sum(const ReceiveErrorCounters& c) {
    // Widened so that it matches the %llu conversions.
    return static_cast<unsigned long long>(c.Sum());
}

} // namespace

// The counter block and the flag block are chosen separately. BuildStatSummary asks only for the
// flags and passes empty counters.
std::string CStatisticsReport::BuildErrorSummary(const ReceiveErrorCounters& c, DWORD flags,
                                                 bool withCounters, bool withFlags) {
    std::string text;
    if (withCounters) {
        AppendF(text, "\n No. of receiving errors\t: %llu \n Receiving error flags   : |", Sum(c));
        AppendF(text, "E_BDY=%u| ", c.m_errBody);
        AppendF(text, "E_SYN=%u| ", c.m_errSync);
        AppendF(text, "E_LEN=%u| ", c.m_errLength);
        AppendF(text, "E_ORW=%u| ", c.m_errOverrun);
        AppendF(text, "E_CHK=%u  ", c.m_errChecksum);
    }
    if (withFlags) {
        // The overall answer is YES for any set bit, STAT_OVF_LIST_FULL included.
        AppendF(text, "Statistical overflow    : %s\nStatistical ov. flags   : |",
                YesNo(flags != 0));
        AppendF(text, "O_TNOT:%s| ", YesNo(flags & STAT_OVF_TOTAL));
        AppendF(text, "O_NOOT:%s| ", YesNo(flags & STAT_OVF_ORIGINAL));
        AppendF(text, "O_NORT:%s| ", YesNo(flags & STAT_OVF_REPEATED));
        AppendF(text, "O_STD:%s| ", YesNo(flags & STAT_OVF_SUM_TIME));
        AppendF(text, "O_STDP:%s| ", YesNo(flags & STAT_OVF_SUM_POWER));
        AppendF(text, "O_SLL:%s\n\n", YesNo(flags & STAT_OVF_LIST_FULL));
    }
    return text;
}

std::string CStatisticsReport::BuildStatSummary(const StatSummaryInput& in) {
    // 48 stars, the title, then 49 stars form the banner line.
    std::string text(48, '*');
    text += "SUMMARY STATISTICAL RESULT";
    text.append(49, '*');
    text += '\n';
    AppendF(text, "File created by %s\n\n", in.programName.c_str());
    AppendF(text, "Path of the log file    : %s%s\n", in.logFolder.c_str(), in.logFileName.c_str());
    AppendF(text, "No. of good telegrams\t: %.0lf\n", in.lineCounter);
    // Fields are not zero-padded, so 09:05:07 prints as "9:5:7".
    AppendF(text, "Last reception time     : %d:%d:%d\n", in.lastReception.wHour,
            in.lastReception.wMinute, in.lastReception.wSecond);
    text += BuildErrorSummary({}, in.statFlags, false, true);
    text += '\n';
    // A site's lines name the receivers that hear each sender in one more column; the
    // summary of other ports keeps its columns.
    bool site = false;
    // The port counts as a site as soon as one line has a receivers text.
    for (const StatLine& line : in.lines)
        site = site || !line.receivers.empty();
    AppendF(text,
            "   No.  |%s|Telegram Type|  Data  |  ID    |NumOrig|NumRep| TimeDif "
            "|TUpper|TViol |    Time     |   Date   |  MaxSub  |MinSub|MeanSub "
            "|TimeMean|  Dev  |Sta |  Flag  |%s\n",
            "Choi", site ? " Heard by (telegrams)|" : "");
    AppendF(text,
            "        |%s|             |  (hex) | (hex)  |       |      |   [s]   |limit "
            "|ation |[hh:mm:ss.ms]|[yy:mm:dd]|   ZPK    |  ZPK |  ZPK   |  [s]   |  [s]  "
            "|tus |Overflow|%s\n",
            "ce  ", site ? "                     |" : "");
    text.append(168, '-');
    text += '\n';
    for (const StatLine& line : in.lines) {
        for (int column = 0; column < kStatColumnCount; ++column) {
            std::string_view cell = line.cells[column];
            // Hex cells are written with "0x" at their start, so dropping the first two characters
            // leaves the bare digits: "0xFF" becomes "FF".
            if (cell.find("0x") != std::string_view::npos)
                cell.remove_prefix(cell.size() < 2 ? cell.size() : 2);
            const auto width = static_cast<std::size_t>(kSummaryWidths[column]);
            // Cells are right-aligned by padding on the left: "42" in a width of 8 gets six
            // spaces.
            if (cell.size() < width)
                text.append(width - cell.size(), ' ');
            text += cell;
            text += '|';
        }
        if (site) {
            text += ' ';
            text += line.receivers;
            text += '|';
        }
        text += '\n';
    }
    return text;
}

// Gives the long form of each receive-error counter and overflow flag, one per line. The Excel
// line-limit overflow and the log-file write error come from the caller, not from the counters.
std::string CStatisticsReport::BuildErrorReport(const ReceiveErrorCounters& c, DWORD flags,
                                                bool excelOverflow, bool logWriteError) {
    const std::string dashes = std::string(106, '-') + "\n";
    std::string text;
    AppendF(text,
            "\n\nTOTAL NUM. OF FAILURES DURING RECEIVING (failures could cause telegram "
            "loss):%llu\n",
            Sum(c));
    text += dashes;
    AppendF(text, "num. wrong received tel. body:\t\t\t\t%u\n", c.m_errBody);
    AppendF(text, "num. wrong received synch. bytes:\t\t\t\t%u\n", c.m_errSync);
    AppendF(text, "num. telegrams with incorrectly length:\t\t\t\t%u\n", c.m_errLength);
    AppendF(text, "num. times raw buffer overflow occured:\t\t\t%u\n", c.m_errOverrun);
    AppendF(text, "num. invalid checksum in serial telegram:\t\t\t%u\n", c.m_errChecksum);

    text += "\n\nWhich statistical overflows occured in products:\n";
    text += dashes;
    AppendF(text, "overflow of the value CorrectNumberOfTelegrams ocured:\t\t\t%s\n",
            YesNo(flags & STAT_OVF_TOTAL));
    AppendF(text, "overflow of the value NumberOfOriginalTelegram occured:\t\t\t%s\n",
            YesNo(flags & STAT_OVF_ORIGINAL));
    AppendF(text, "overflow of the value NumberOfRepeatedTelegram occured:\t\t%s\n",
            YesNo(flags & STAT_OVF_REPEATED));
    AppendF(text, "overflow of the value SumTimeDifference occured:\t\t\t%s\n",
            YesNo(flags & STAT_OVF_SUM_TIME));
    AppendF(text, "overflow of the value SumTimeDifferencePower occured:\t\t\t%s\n",
            YesNo(flags & STAT_OVF_SUM_POWER));
    AppendF(text, "overflow of stat list control lines:\t\t\t\t\t%s\n\n",
            YesNo(flags & STAT_OVF_LIST_FULL));

    text += "\n\nWhich general errors occured:\n";
    text += dashes;
    AppendF(text,
            "overflow of log file lines, for Excel compatible mode, more than 65535 "
            "lines:\t%s\n",
            YesNo(excelOverflow));
    AppendF(text, "couldn't write to log file:\t\t\t\t\t\t%s\n", YesNo(logWriteError));
    return text;
}

} // namespace monitor
