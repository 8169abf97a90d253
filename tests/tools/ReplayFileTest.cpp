/*
 * Tests the reader of replay files, in which each line holds a delay in milliseconds followed by
 * hexadecimal bytes. The parse helper runs ReplayFile::parse on a string, so good and bad inputs
 * can be written as literals. Load is tested separately for the path it puts before every error. A
 * good parse yields one ReplayEntry per frame line, with its delay, bytes and line number; a
 * failed parse leaves the entries empty and returns an error naming the line.
 */
#include "modulesim/ReplayFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace modulesim;
using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// Wraps the text in a stream because parse reads from one; the message comes back through the
// error pointer.
bool parse(const std::string& text, std::vector<ReplayEntry>& entries, std::string& error) {
    std::istringstream in(text);
    return ReplayFile::parse(in, entries, &error);
}

TEST(ReplayFile, ReadsDelaysBytesAndLineNumbers) {
    const std::string text = "# a recorded session\n"
                             "\n"
                             "0    A5 5A 0B 05 30 00 00 00 00 12 34 56 30 0C\n"
                             "  250\tA55A0B05 0x20 00   # cut short on purpose\n"
                             "1000 ff\n";
    std::vector<ReplayEntry> entries;
    std::string error;
    ASSERT_TRUE(parse(text, entries, error)) << error;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].delay, 0ms);
    EXPECT_EQ(entries[0].line, 3);
    EXPECT_EQ(entries[0].bytes, (std::vector<BYTE>{0xA5, 0x5A, 0x0B, 0x05, 0x30, 0, 0, 0, 0, 0x12,
                                                   0x34, 0x56, 0x30, 0x0C}));
    EXPECT_EQ(entries[1].delay, 250ms);
    EXPECT_EQ(entries[1].line, 4);
    EXPECT_EQ(entries[1].bytes, (std::vector<BYTE>{0xA5, 0x5A, 0x0B, 0x05, 0x20, 0x00}));
    EXPECT_EQ(entries[2].delay, 1000ms);
    EXPECT_EQ(entries[2].bytes, (std::vector<BYTE>{0xFF}));
}

struct BadCase {
    const char* name;
    const char* text;
    const char* error;
};

// Test output names the case, not its bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplayFileError : public testing::TestWithParam<BadCase> {};

// In bad_hex the first line is valid, so this also checks that a failure discards the entries
// already read instead of keeping a partial list.
TEST_P(ReplayFileError, NamesTheLineAndLeavesNoEntries) {
    const BadCase& c = GetParam();
    std::vector<ReplayEntry> entries;
    std::string error;
    EXPECT_FALSE(parse(c.text, entries, error));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(entries.empty());
}

// Every error but the last names its line; a text with no frame at all fails as a whole. The delay
// bound is 3600000 ms, so one more is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayFileError,
    testing::Values(
        BadCase{"bad_hex", "0 A5 5A\n# fine\n10 A5 G5\n", "line 3: 'G5' is not hexadecimal"},
        BadCase{"odd_digits", "0 A5 5\n",
                "line 1: '5' has an odd number of hex digits (two per byte)"},
        BadCase{"negative_delay", "\n-5 A5\n",
                "line 2: expected a delay in whole milliseconds, found '-5'"},
        BadCase{"delay_not_a_number", "0 A5\nA5 5A\n",
                "line 2: expected a delay in whole milliseconds, found 'A5'"},
        BadCase{"delay_too_long", "3600001 A5\n",
                "line 1: delay 3600001 ms is longer than 3600000 ms"},
        BadCase{"no_bytes", "0 A5\n100   # nothing\n", "line 2: no bytes after the delay"},
        BadCase{"bare_prefix", "0 0x\n", "line 1: '0x' is not hexadecimal"},
        BadCase{"empty", "# only a comment\n\n", "no frames in the replay file"}),
    [](const testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

TEST(ReplayFile, LoadPrefixesErrorsWithThePath) {
    std::vector<ReplayEntry> entries;
    std::string error;
    EXPECT_FALSE(ReplayFile::load("/nonexistent/replay.txt", entries, &error));
    EXPECT_THAT(error, StartsWith("/nonexistent/replay.txt: cannot open"));

    const std::string path = testing::TempDir() + "replay_bad.txt";
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before load reads it.
    std::ofstream(path) << "0 A5 5A\n5 XY\n";
    EXPECT_FALSE(ReplayFile::load(path, entries, &error));
    EXPECT_EQ(error, path + ": line 2: 'XY' is not hexadecimal");
    std::remove(path.c_str());
}

} // namespace

namespace {

// The example session found through MODULESIM_EXAMPLE_DIR must parse and hold exactly 12 frame
// lines.
TEST(ReplayFile, ShippedExampleIsValid) {
    std::vector<ReplayEntry> entries;
    std::string error;
    ASSERT_TRUE(ReplayFile::load(MODULESIM_EXAMPLE_DIR "/session.txt", entries, &error)) << error;
    EXPECT_EQ(entries.size(), 12u);
}

} // namespace
