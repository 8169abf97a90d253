/*
 * Exercises an INI reader and writer: text goes in through FromText or Load, is read with
 * profile-style getters, edited with WritePrivateProfileString and DeleteKey, and comes back out
 * through ToText or Save. Reads use the first section and the first key that match, ignoring case,
 * and fall back to the caller's default otherwise. Writes change only the target line, and they
 * refuse any name or value that would not read back as written. Struct values are stored as hex
 * followed by a checksum byte. The disk tests check that a failed Save leaves the old file
 * untouched and no temporary file behind.
 */
#include "inifile/IniFile.h"

#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using monitor_test::AsOrdinaryUser;
using monitor_test::GiveToOrdinaryUser;
using monitor_test::ReadFile;
using monitor_test::TempDir;
using monitor_test::WriteFile;

namespace {

// Each line tests one parsing rule checked in TextValuesFollowProfileRules: padded blanks, quotes,
// an empty value, a comment, a line with no '=', a key repeated in another case, CR LF endings, a
// lower-case second copy of a section, and a header with no closing bracket.
constexpr const char* kSample = "; settings of the monitor\n"
                                "orphan=before any section\n"
                                "[CorvaneView]\n"
                                "  m_bFileExcel  =  0  \n"
                                "m_sLogValueSeparator=,\n"
                                "m_sQuoted=\"  padded  \"\n"
                                "m_sSingle='x'\n"
                                "m_sHalfQuote=\"abc\n"
                                "m_sEmpty=\n"
                                "; m_sCommented=1\n"
                                "no equals sign here\n"
                                "m_sDup=first\n"
                                "M_SDUP=second\n"
                                "m_sEquals=a=b\r\n"
                                "\n"
                                "[ModulCom]\r\n"
                                "m_sComPortNum=/dev/ttyUSB0\r\n"
                                "[corvaneview]\n"
                                "m_sOnlyInSecondCopy=1\n"
                                "[Broken\n"
                                "m_sAfterBroken=1\n";

// An expected value of "<def>" means the lookup must miss and return the default that the loop
// passes in.
struct TextCase {
    const char* section;
    const char* key;
    const char* expected;
};

TEST(IniFileRead, TextValuesFollowProfileRules) {
    CIniFile ini;
    ini.FromText(kSample);
    const TextCase cases[] = {
        {"CorvaneView", "m_bFileExcel", "0"}, // blanks around name and value
        {"corvaneVIEW", "M_BFILEEXCEL", "0"}, // names ignore case
        {"CorvaneView", "m_sLogValueSeparator", ","},
        {"CorvaneView", "m_sQuoted", "  padded  "}, // a quote pair keeps the blanks
        {"CorvaneView", "m_sSingle", "x"},          // single quotes too
        {"CorvaneView", "m_sHalfQuote", "\"abc"},   // an unpaired quote stays
        {"CorvaneView", "m_sEmpty", ""},            // present but empty: no default
        {"CorvaneView", "m_sCommented", "<def>"},   // comment line
        {"CorvaneView", "no equals sign here", "<def>"},
        {"CorvaneView", "m_sDup", "first"},              // first key wins
        {"CorvaneView", "m_sEquals", "a=b"},             // split at the first '='
        {"ModulCom", "m_sComPortNum", "/dev/ttyUSB0"},   // CR LF line ends
        {"CorvaneView", "m_sOnlyInSecondCopy", "<def>"}, // first section wins
        {"", "orphan", "<def>"},                         // entries before any section
        {"CorvaneView", "m_sAfterBroken", "<def>"},      // after a "[" without "]"
        {"Broken", "m_sAfterBroken", "<def>"},
        {"Missing", "m_bFileExcel", "<def>"},
    };
    // A buffer size of 100 is larger than every value in kSample, so no case here is cut short.
    for (const TextCase& c : cases) {
        EXPECT_EQ(ini.GetPrivateProfileString(c.section, c.key, "<def>", 100), c.expected)
            << c.section << " / " << c.key;
    }
}

// Only an optional sign and the leading decimal digits are read, and reading stops at the first
// non-digit. "0x10" gives 0 and "12abc" gives 12. With no digits the default -1 comes back, as for
// "-" or "- 3". Overflow wraps modulo 2^32: 4294967297 = 2^32+1 gives 1, and 2147483648 = 2^31
// gives INT32_MIN. The quoted " 5" keeps its blank inside the quotes and so gives the default.
TEST(IniFileRead, IntegerTakesSignAndLeadingDigits) {
    struct Case {
        const char* value;
        int expected;
    };
    const Case cases[] = {
        {"300", 300},
        {"12abc", 12},
        {"-7", -7},
        {"+5", 5},
        {"007", 7},
        {"abc", -1},
        {"", -1},
        {"-", -1},
        {"- 3", -1},
        {"0x10", 0},
        {"4294967297", 1},
        {"\" 5\"", -1},
        {"2147483648", INT32_MIN},
    };
    for (const Case& c : cases) {
        CIniFile ini;
        ini.FromText(std::string("[S]\nk=") + c.value + "\n");
        EXPECT_EQ(ini.GetPrivateProfileInt("S", "k", -1), c.expected) << '"' << c.value << '"';
    }
    // With no text loaded at all, every lookup misses and the default 42 comes back.
    CIniFile empty;
    EXPECT_EQ(empty.GetPrivateProfileInt("S", "k", 42), 42);
}

// The size counts a terminator, so at most size-1 characters are returned: 7 fits all six of
// "abcdef", and 4 gives "abc". A default is cut the same way, and sizes 1 and 0 both give an empty
// string.
TEST(IniFileRead, StringIsCutAtTheBufferSize) {
    CIniFile ini;
    ini.FromText("[S]\nk=abcdef\n");
    EXPECT_EQ(ini.GetPrivateProfileString("S", "k", "", 7), "abcdef");
    EXPECT_EQ(ini.GetPrivateProfileString("S", "k", "", 4), "abc");
    EXPECT_EQ(ini.GetPrivateProfileString("S", "missing", "defaults", 4), "def");
    EXPECT_EQ(ini.GetPrivateProfileString("S", "k", "", 1), "");
    EXPECT_EQ(ini.GetPrivateProfileString("S", "k", "", 0), "");
}

// "a"/"KEY1" finds [A]/Key1 regardless of case and keeps the file's own spelling. The new key3
// goes straight after the section's last entry, before the blank line. The new section [C] is
// appended after an added blank line.
TEST(IniFileWrite, ChangesOnlyTheEntryAndKeepsEverythingElse) {
    CIniFile ini;
    ini.FromText("; comment\n"
                 "[A]\n"
                 "Key1=old\n"
                 "; inner comment\n"
                 "key2=2\n"
                 "\n"
                 "[B]\n"
                 "x=1\n");
    ASSERT_TRUE(ini.WritePrivateProfileString("a", "KEY1", "new"));
    ASSERT_TRUE(ini.WritePrivateProfileString("A", "key3", "3"));
    ASSERT_TRUE(ini.WritePrivateProfileString("C", "y", "4"));
    EXPECT_EQ(ini.ToText(), "; comment\n"
                            "[A]\n"
                            "Key1=new\n"
                            "; inner comment\n"
                            "key2=2\n"
                            "key3=3\n"
                            "\n"
                            "[B]\n"
                            "x=1\n"
                            "\n"
                            "[C]\n"
                            "y=4\n");
}

// Values with blanks at either end, quotes, '=', ';', brackets or non-ASCII bytes must come back
// unchanged after ToText and FromText, despite the reader's blank trimming and quote stripping.
TEST(IniFileWrite, EveryValueReadsBackAsWritten) {
    const char* values[] = {"plain",    "",   " lead", "trail ", "\tboth\t", " ",      "\"quoted\"",
                            "'single'", "\"", "a=b;c", "[x]",    "''",       "\"half", "ünïcode"};
    CIniFile ini;
    for (std::size_t i = 0; i < std::size(values); ++i) {
        ASSERT_TRUE(ini.WritePrivateProfileString("S", "k" + std::to_string(i), values[i]));
    }
    CIniFile reread;
    reread.FromText(ini.ToText());
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(reread.GetPrivateProfileString("S", "k" + std::to_string(i), "<def>", 100),
                  values[i]);
    }
}

// Each case is refused: a line break, CR or NUL in the value, an empty key or section, a leading
// blank, a key holding '=' or starting with '[' or ';', or a section holding ']' or a newline.
// Every refusal sets GetLastError, and the loaded text stays exactly as it was.
TEST(IniFileWrite, RefusesWhatCouldNotBeReadBack) {
    struct Case {
        const char* section;
        const char* key;
        std::string value;
    };
    const Case cases[] = {
        {"S", "k", "two\nlines"}, {"S", "k", "cr\r"}, {"S", "k", std::string("a\0b", 3)},
        {"S", "", "v"},           {"S", " k", "v"},   {"S", "k=1", "v"},
        {"S", "[k", "v"},         {"S", ";k", "v"},   {"", "k", "v"},
        {"S]", "k", "v"},         {" S", "k", "v"},   {"S\n", "k", "v"},
    };
    CIniFile ini;
    ini.FromText("[S]\nk=keep\n");
    for (const Case& c : cases) {
        EXPECT_FALSE(ini.WritePrivateProfileString(c.section, c.key, c.value))
            << c.section << " / " << c.key;
        EXPECT_FALSE(ini.GetLastError().empty());
    }
    EXPECT_EQ(ini.ToText(), "[S]\nk=keep\n");
}

// DeleteKey matches names ignoring case, and it returns false once the key is gone.
TEST(IniFileWrite, DeleteKeyRemovesOnlyThatLine) {
    CIniFile ini;
    ini.FromText("[S]\na=1\nb=2\n");
    EXPECT_TRUE(ini.DeleteKey("s", "A"));
    EXPECT_FALSE(ini.DeleteKey("S", "a"));
    EXPECT_EQ(ini.ToText(), "[S]\nb=2\n");
}

// GetKeyNames walks the first [S] only. It trims " B " to "B", skips the comment and the line with
// no '=', and leaves out "b", which repeats B ignoring case.
TEST(IniFileRead, KeyNamesOfASectionAsTheyAreRead) {
    CIniFile ini;
    ini.FromText("[A]\nx=0\n[S]\n; note\n B =1\nc=2\nb=3\nloose line\n[s]\nd=4\n[T]\ne=5\n");
    // The first [S] only, as every read does; "b" is read from its first entry.
    EXPECT_EQ(ini.GetKeyNames("s"), (std::vector<std::string>{"B", "c"}));
    EXPECT_TRUE(ini.GetKeyNames("missing").empty());
}

// The checksum is the low byte of the sum of all bytes, so an empty block encodes to "00" alone.
TEST(IniFileStruct, EncodesBytesAndChecksumInUpperCaseHex) {
    const std::uint8_t bytes[] = {0x01, 0xAB, 0xFF};
    // 0x01 + 0xAB + 0xFF = 0x1AB, so the checksum byte is 0xAB.
    EXPECT_EQ(CIniFile::EncodeStruct(bytes, sizeof bytes), "01ABFFAB");
    EXPECT_EQ(CIniFile::EncodeStruct(nullptr, 0), "00");

    CIniFile ini;
    ASSERT_TRUE(ini.WritePrivateProfileStruct("S", "block", bytes, sizeof bytes));
    EXPECT_EQ(ini.GetPrivateProfileString("S", "block", "", 100), "01ABFFAB");
    std::uint8_t back[3] = {};
    ASSERT_TRUE(ini.GetPrivateProfileStruct("S", "block", back, sizeof back));
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + 3),
              std::vector<std::uint8_t>(bytes, bytes + 3));
}

// The 0x55 fill shows that a failed decode writes nothing. A valid text must be exactly two hex
// digits per byte plus two for the checksum, and the checksum must match.
TEST(IniFileStruct, DecodingFailsOnAnyDamageAndLeavesTheBufferAlone) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"01ABFFAB", true},  {"01abffab", true},    // lower case is read too
        {"01ABFFAC", false},                        // wrong checksum
        {"01ABFFA", false},  {"01ABFFAB00", false}, // wrong length
        {"01ABFGAB", false}, {"01AB FAB", false},   // not a hex digit
        {"", false},
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 3> out{0x55, 0x55, 0x55};
        EXPECT_EQ(CIniFile::DecodeStruct(c.text, out.data(), out.size()), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, (std::array<std::uint8_t, 3>{0x01, 0xAB, 0xFF}));
        } else {
            EXPECT_EQ(out, (std::array<std::uint8_t, 3>{0x55, 0x55, 0x55})) << c.text;
        }
    }
    CIniFile ini;
    std::uint8_t out = 0;
    // A missing key fails as well, rather than filling the buffer.
    EXPECT_FALSE(ini.GetPrivateProfileStruct("S", "missing", &out, 1));
}

// Each test gets a fresh temporary folder and the path of a Corvane.ini that does not exist yet.
class IniFileDisk : public testing::Test {
protected:
    TempDir dir;
    std::string path = dir.File("Corvane.ini");
};

// A missing file gives NotFound and leaves the text empty. A folder, a FIFO and a file over
// MAX_FILE_SIZE each give Error, and the oversized file is not parsed: k then reads back as its
// default of 7.
TEST_F(IniFileDisk, LoadReportsMissingAndDamagedFiles) {
    CIniFile ini(path);
    EXPECT_EQ(ini.Load(), CIniFile::LoadStatus::NotFound);
    EXPECT_EQ(ini.ToText(), "");

    CIniFile folder(dir.Path());
    EXPECT_EQ(folder.Load(), CIniFile::LoadStatus::Error);
    EXPECT_FALSE(folder.GetLastError().empty());

    const std::string pipe = dir.File("pipe.ini");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    CIniFile fifo(pipe);
    EXPECT_EQ(fifo.Load(), CIniFile::LoadStatus::Error) << "returns at once, no writer needed";

    WriteFile(path, "[S]\nk=1\n" + std::string(CIniFile::MAX_FILE_SIZE, 'x'));
    EXPECT_EQ(ini.Load(), CIniFile::LoadStatus::Error);
    EXPECT_EQ(ini.GetPrivateProfileInt("S", "k", 7), 7);
}

// The fixed seed 12345 makes the junk the same on every run. The tail adds a NUL inside a section
// name, and a million '[' and a million '=' characters.
TEST_F(IniFileDisk, JunkLoadsWithoutHarm) {
    std::mt19937 random(12345);
    std::string junk(200000, '\0');
    for (char& c : junk) {
        c = static_cast<char>(random() & 0xFF);
    }
    junk += std::string("\n[S\0]\n", 6) + std::string(1000000, '[') +
            "\nk=" + std::string(1000000, '=') + "\n";
    WriteFile(path, junk);
    CIniFile ini(path);
    ASSERT_EQ(ini.Load(), CIniFile::LoadStatus::Ok);
    // No section named exactly "S" comes out of the junk, so both reads miss. Writing then adds a
    // usable S/k, which reads back as 5.
    EXPECT_EQ(ini.GetPrivateProfileInt("S", "k", 3), 3);
    std::uint8_t block[4] = {};
    EXPECT_FALSE(ini.GetPrivateProfileStruct("S", "k", block, sizeof block));
    EXPECT_TRUE(ini.WritePrivateProfileString("S", "k", "5"));
    EXPECT_EQ(ini.GetPrivateProfileInt("S", "k", 3), 5);
}

// Save must keep the comment line and the 0640 mode, and leave only the target file in the folder.
// A file that was never loaded is created by its first Save.
TEST_F(IniFileDisk, SaveReplacesTheFileAndLeavesNoTemporaryFile) {
    WriteFile(path, "; keep me\n[S]\nk=1\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    CIniFile ini(path);
    ASSERT_EQ(ini.Load(), CIniFile::LoadStatus::Ok);
    ASSERT_TRUE(ini.WritePrivateProfileString("S", "k", "2"));
    ASSERT_TRUE(ini.Save()) << ini.GetLastError();
    EXPECT_EQ(ReadFile(path), "; keep me\n[S]\nk=2\n");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Corvane.ini"});
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    CIniFile fresh(dir.File("new.ini"));
    ASSERT_TRUE(fresh.WritePrivateProfileString("S", "k", "v"));
    ASSERT_TRUE(fresh.Save());
    EXPECT_EQ(ReadFile(dir.File("new.ini")), "[S]\nk=v\n");
}

TEST_F(IniFileDisk, SaveIntoAMissingFolderFails) {
    CIniFile ini(dir.File("no-such-folder/Corvane.ini"));
    ASSERT_TRUE(ini.WritePrivateProfileString("S", "k", "v"));
    EXPECT_FALSE(ini.Save());
    // The error text names the missing folder, and nothing is created in the test folder.
    EXPECT_NE(ini.GetLastError().find("no-such-folder"), std::string::npos) << ini.GetLastError();
    EXPECT_TRUE(dir.Entries().empty());
}

TEST_F(IniFileDisk, FailedRenameLeavesNoTemporaryFile) {
    // The target is a non-empty folder, so writing the temporary file can succeed while replacing
    // the target fails, and the temporary file must then be removed.
    const std::string target = dir.File("occupied");
    std::filesystem::create_directories(target + "/inside");
    CIniFile ini(target);
    ASSERT_TRUE(ini.WritePrivateProfileString("S", "k", "v"));
    EXPECT_FALSE(ini.Save());
    EXPECT_FALSE(ini.GetLastError().empty());
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"occupied"});
}

TEST_F(IniFileDisk, UnwritableFolderKeepsTheOriginal) {
    WriteFile(path, "[S]\nk=1\n");
    CIniFile ini(path);
    ASSERT_EQ(ini.Load(), CIniFile::LoadStatus::Ok);
    ASSERT_TRUE(ini.WritePrivateProfileString("S", "k", "2"));
    // The user's own folder, made read-only (permission bits do not bind the administrator).
    ASSERT_TRUE(GiveToOrdinaryUser(dir.Path()));
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    // Save runs as the ordinary user; in the read-only folder it must fail and give a reason.
    EXPECT_TRUE(AsOrdinaryUser([&] { return !ini.Save() && !ini.GetLastError().empty(); }));
    ::chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(ReadFile(path), "[S]\nk=1\n");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Corvane.ini"});
}

TEST_F(IniFileDisk, WriteFailureHalfwayKeepsTheOriginal) {
    // A file size limit makes the write of the temporary file fail part way, for any user.
    WriteFile(path, "[S]\nk=1\n");
    CIniFile ini(path);
    ASSERT_EQ(ini.Load(), CIniFile::LoadStatus::Ok);
    // A 100000-byte value makes the file far larger than the 4096-byte limit set below.
    ASSERT_TRUE(ini.WritePrivateProfileString("S", "big", std::string(100000, 'x')));

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, going past the limit makes the write fail with an error instead of
    // ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = ini.Save();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_FALSE(ini.GetLastError().empty());
    EXPECT_EQ(ReadFile(path), "[S]\nk=1\n");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Corvane.ini"});
}

} // namespace
