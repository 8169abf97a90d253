/*
 * Checks the command-line parser of the logger. Each option lands in its field of SLoggerOptions,
 * and defaults hold when nothing is given. Each malformed line is refused with an exact message.
 * The helpers for durations and per-sender time limits accept and refuse certain strings, and the
 * usage text names the exit codes. Every line goes through Parse, which returns either filled
 * options or an error string.
 */
#include "logger/LoggerOptions.h"

#include <gtest/gtest.h>

using logger::CLoggerOptions;
using logger::SParseResult;

namespace {

// Puts the program name in front, as argv[0] would be, so each test lists only the arguments.
SParseResult Parse(const std::vector<std::string>& args) {
    std::vector<std::string> line{"corvane-logger"};
    line.insert(line.end(), args.begin(), args.end());
    return CLoggerOptions::Parse(line);
}

TEST(LoggerOptionsTest, EveryOptionLandsInItsField) {
    // Both forms are used: "--baud 57600" with the value in the next argument, and
    // "--port=/dev/ttyUSB1" with it inline. --time-limit may repeat, and its values are kept in
    // the order given.
    const SParseResult r = Parse({"--settings",
                                  "site.ini",
                                  "--port=/dev/ttyUSB1",
                                  "--baud",
                                  "57600",
                                  "--csv",
                                  "--module",
                                  "Transceiver/Receiver",
                                  "--log-dir",
                                  "/var/log/corvane",
                                  "--filter",
                                  "f.txt",
                                  "--stat-file",
                                  "stat.txt",
                                  "--comment",
                                  "weekend",
                                  "--duration",
                                  "2h",
                                  "--count",
                                  "1000",
                                  "--quiet",
                                  "--no-reconnect",
                                  "--time-limit",
                                  "0x0012A4F3=1500",
                                  "--time-limit",
                                  "ff=20"});
    ASSERT_EQ(r.error, "");
    const logger::SLoggerOptions& o = r.options;
    EXPECT_EQ(o.settingsFile, "site.ini");
    EXPECT_EQ(o.port, "/dev/ttyUSB1");
    EXPECT_EQ(o.baud, 57600u);
    EXPECT_EQ(o.csv, true);
    EXPECT_EQ(o.module, "Transceiver/Receiver");
    EXPECT_EQ(o.logDir, "/var/log/corvane");
    EXPECT_EQ(o.filterFile, "f.txt");
    EXPECT_EQ(o.statFile, "stat.txt");
    EXPECT_EQ(o.comment, "weekend");
    // "2h" is 2 × 3600 = 7200 seconds.
    EXPECT_DOUBLE_EQ(o.durationSeconds, 7200);
    EXPECT_EQ(o.count, 1000u);
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.reconnect, false);
    // "ff" without a 0x prefix is still read as hex, giving 0xFF, next to 0x0012A4F3 in the order
    // given.
    EXPECT_EQ(o.timeLimits, (std::vector<std::pair<DWORD, int>>{{0x0012A4F3u, 1500}, {0xFFu, 20}}));
}

TEST(LoggerOptionsTest, WithoutOptionsTheSettingsDecide) {
    const SParseResult r = Parse({});
    ASSERT_EQ(r.error, "");
    // The default settings file name applies when --settings is absent. No port is set, reconnect
    // stays false, and zero duration and count mean no limit was given.
    EXPECT_EQ(r.options.settingsFile, "Corvane.ini");
    EXPECT_FALSE(r.options.port);
    EXPECT_FALSE(r.options.csv);
    EXPECT_FALSE(r.options.reconnect);
    EXPECT_EQ(r.options.durationSeconds, 0);
    EXPECT_EQ(r.options.count, 0u);
}

// One refused command line and the exact error text it must produce.
struct BadLine {
    std::vector<std::string> args;
    const char* error;
};

class LoggerOptionsBadTest : public testing::TestWithParam<BadLine> {};

TEST_P(LoggerOptionsBadTest, IsRefusedWithItsReason) {
    // The error must match exactly, not just contain the text.
    EXPECT_EQ(Parse(GetParam().args).error, GetParam().error);
}

// Covers unknown options, a missing value (whether the argument is absent or empty after "="), a
// value given to a flag, and numbers out of range. The last case shows that a positional argument
// after "--" is refused.
INSTANTIATE_TEST_SUITE_P(
    Lines, LoggerOptionsBadTest,
    testing::Values(
        BadLine{{"--prot", "/dev/ttyUSB0"}, "unknown option '--prot'"},
        BadLine{{"--port"}, "option '--port' needs a value"},
        BadLine{{"--port="}, "option '--port' needs a value"},
        BadLine{{"--quiet=yes"}, "option '--quiet' takes no value"},
        BadLine{{"--baud", "fast"}, "--baud needs a baud rate, e.g. --baud 57600"},
        BadLine{{"--count", "0"}, "--count needs a number of telegrams above 0"},
        BadLine{{"--count", "-5"}, "--count needs a number of telegrams above 0"},
        BadLine{{"--duration", "soon"},
                "--duration needs a time above 0: seconds, or with s, m, h or d (90, 15m, 2.5h)"},
        BadLine{{"--time-limit", "12345"},
                "--time-limit needs a sender ID and milliseconds, e.g. --time-limit "
                "0x0012A4F3=1500"},
        BadLine{{"--", "extra"}, "unexpected argument 'extra'"}));

TEST(LoggerOptionsTest, DurationUnits) {
    // A bare number is seconds; s, m, h and d multiply by 1, 60, 3600 and 86400, so "2.5h" is 9000
    // and "3d" is 259200.
    EXPECT_EQ(CLoggerOptions::ParseDuration("90"), 90.0);
    EXPECT_EQ(CLoggerOptions::ParseDuration("30s"), 30.0);
    EXPECT_EQ(CLoggerOptions::ParseDuration("15m"), 900.0);
    EXPECT_EQ(CLoggerOptions::ParseDuration("2.5h"), 9000.0);
    EXPECT_EQ(CLoggerOptions::ParseDuration("3d"), 259200.0);
    // Refused: empty, zero, a unit without a number, a negative, exponent notation, an unknown
    // unit, and a second decimal point.
    for (const char* bad : {"", "0", "m", "-1", "1e3", "5w", "1.2.3"})
        EXPECT_FALSE(CLoggerOptions::ParseDuration(bad)) << bad;
}

TEST(LoggerOptionsTest, TimeLimits) {
    // The sender ID is hex up to eight digits, so "ffffffff" is accepted as 0xFFFFFFFF.
    EXPECT_EQ(CLoggerOptions::ParseTimeLimit("0xA1B002=300"),
              (std::pair<DWORD, int>{0xA1B002u, 300}));
    EXPECT_EQ(CLoggerOptions::ParseTimeLimit("ffffffff=1"),
              (std::pair<DWORD, int>{0xFFFFFFFFu, 1}));
    // Refused: a missing ID or time, zero milliseconds, a non-hex digit, a nine-digit ID, and
    // 2147483648, one above the largest int.
    for (const char* bad : {"=300", "A1=", "A1=0", "G1=5", "123456789=5", "A1=2147483648"})
        EXPECT_FALSE(CLoggerOptions::ParseTimeLimit(bad)) << bad;
}

TEST(LoggerOptionsTest, UsageListsTheExitCodes) {
    // Only fragments are searched for, so the wording around each exit code may change without
    // breaking the test.
    const std::string usage = CLoggerOptions::Usage();
    for (const char* text :
         {"Exit status:", "  0  ended", "  1  the port", "  2  bad", "  3  a write",
          "  4  the port went away with --no-reconnect", "--port DEVICE", "--no-reconnect"})
        EXPECT_NE(usage.find(text), std::string::npos) << text;
}

} // namespace
