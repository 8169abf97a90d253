// The programs on the command line, as a new user meets them: each reports the product's
// version, prints its help without any display, and its manual page documents exactly the
// options its help lists.

#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using updater_test::RunProgram;
using updater_test::SProgramResult;

namespace {

// One row of the parameterized suite: name gives the manual page file "<name>.1", the test-name
// suffix and the name sought in other pages' SEE ALSO, while path is the program handed to
// RunProgram.
struct SProgram {
    const char* name;
    const char* path;
};

// gtest finds this overload by argument-dependent lookup and uses it to print a parameter in
// failure messages, so a failing row shows the program's name rather than raw bytes.
void PrintTo(const SProgram& p, std::ostream* os) {
    *os << p.name;
}

// Each entry runs through the three parameterized tests and the SEE ALSO check, so adding a
// program needs a "<name>.1" page in MAN_PAGE_DIR that names every other program, and every other
// page must name it.
const SProgram kPrograms[] = {
    {"corvane", CORVANE_PROGRAM},
    {"corvane-logger", LOGGER_PROGRAM},
    {"corvane-modulesim", MODULESIM_PROGRAM},
    {"renewer", RENEWER_PROGRAM},
    {"pokeline", POKELINE_PROGRAM},
};

// No display of any kind: asking a program for its help or version must not need one.
const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

// Group 1 takes one or two dashes, a letter, then letters, digits or dashes, and only where the
// text starts or a character other than a letter, digit or dash comes before. For example
// "-q|--quiet" yields "-q" and "--quiet", "--log-dir" yields itself and not "-dir", and "a-b" or
// "-1" yield nothing.
const std::regex kOption(R"((?:^|[^A-Za-z0-9-])(--?[A-Za-z][A-Za-z0-9-]*))");

// Every match's captured option goes into the set, so an option listed twice is counted once.
void AddOptions(const std::string& text, std::set<std::string>& options) {
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kOption);
         it != std::sregex_iterator(); ++it)
        options.insert((*it)[1]);
}

// An option line of a help text starts with blanks and a '-'; its options stand before the
// first gap of two blanks, the explanation after it. The usage line gives options in
// brackets.
std::set<std::string> OptionsInHelp(const std::string& help) {
    std::set<std::string> options;
    std::istringstream in(help);
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(' ');
        // Only indented lines whose first character after the blanks is '-' count; an unindented
        // dash line or a blank line is skipped.
        if (first != std::string::npos && first > 0 && line[first] == '-') {
            const auto gap = line.find("  ", first);
            // Without a two-blank gap the npos length takes the rest of the line. For example "
            // -p, --port PATH  Serial port" is cut to "-p, --port PATH", giving "-p" and "--port".
            AddOptions(line.substr(first, gap == std::string::npos ? gap : gap - first), options);
        } else if (line.rfind("Usage:", 0) == 0) {
            // Applies to lines that begin with "Usage:". The text between each '[' and the next
            // ']' is scanned, and if no ']' follows, the huge length makes substr take the rest of
            // the line.
            for (auto open = line.find('['); open != std::string::npos;
                 open = line.find('[', open + 1))
                AddOptions(line.substr(open + 1, line.find(']', open) - open - 1), options);
        }
    }
    return options;
}

// Removes roff markup so the option pattern sees plain text. "\-" becomes '-', "\f" plus one
// letter is dropped whole, any other backslash pair is dropped, and double quotes vanish, so
// "\fB\-\-port\fR \fIpath\fR" becomes "--port path". A lone backslash at the end of a line is
// kept.
std::string Unroff(std::string line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            if (line[i + 1] == '-') {
                out += '-';
                ++i;
            } else if (line[i + 1] == 'f' && i + 2 < line.size()) {
                i += 2; // a font change
            } else {
                ++i;
            }
        } else if (line[i] != '"') {
            out += line[i];
        }
    }
    return out;
}

// The options of a manual page: the tag lines (after ".TP") of its OPTIONS section.
std::set<std::string> OptionsInManPage(const fs::path& page) {
    std::set<std::string> options;
    std::ifstream in(page);
    std::string line;
    bool inOptions = false;
    bool tagNext = false;
    while (std::getline(in, line)) {
        // Every ".SH" heading decides anew whether we are in an options section: any heading
        // containing "OPTIONS" counts. It also cancels a pending tag, so a ".TP" that ends a
        // section reads nothing from the next one.
        if (line.rfind(".SH", 0) == 0) {
            inOptions = line.find("OPTIONS") != std::string::npos;
            tagNext = false;
        } else if (inOptions && line.rfind(".TP", 0) == 0) {
            tagNext = true;
        } else if (tagNext) {
            // The tag is unroffed first, so an escaped "\-\-port" counts as "--port". Only the
            // options on that single tag line are read, never those in the explanation below it.
            const std::string text = Unroff(line);
            // The macro name (".BI") is no option.
            AddOptions(text.substr(text.rfind('.', 0) == 0 ? text.find(' ') : 0), options);
            tagNext = false;
        }
    }
    return options;
}

// Joins the items with single blanks in the set's sorted order, giving "" for an empty set; it is
// used only to build failure messages.
std::string Joined(const std::set<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : " ") + item;
    return text;
}

class ProgramCommandLineTest : public testing::TestWithParam<SProgram> {};

TEST_P(ProgramCommandLineTest, VersionNamesTheProductWithoutADisplay) {
    // The version need only appear somewhere in stdout, so text around it is allowed.
    const SProgramResult run = RunProgram(GetParam().path, {"--version"}, kNoDisplay);
    ASSERT_TRUE(run.started);
    // stdout and stderr are appended to the failure so a nonzero exit shows what the program
    // printed.
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(CORVANE_PRODUCT_VERSION), std::string::npos) << run.out;
}

TEST_P(ProgramCommandLineTest, HelpIsPrintedWithoutADisplay) {
    const SProgramResult run = RunProgram(GetParam().path, {"--help"}, kNoDisplay);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Usage:"), std::string::npos) << run.out;
    // Any output on stderr fails the test, even when the exit status is 0.
    EXPECT_EQ(run.err, "");
}

TEST_P(ProgramCommandLineTest, ManualPageDocumentsExactlyTheOptionsOfTheHelp) {
    // For example the row corvane-logger reads MAN_PAGE_DIR/corvane-logger.1.
    const fs::path page = fs::path(MAN_PAGE_DIR) / (std::string(GetParam().name) + ".1");
    ASSERT_TRUE(fs::exists(page)) << page;
    const SProgramResult run = RunProgram(GetParam().path, {"--help"}, kNoDisplay);
    ASSERT_EQ(run.exitStatus, 0);
    const std::set<std::string> help = OptionsInHelp(run.out);
    const std::set<std::string> manual = OptionsInManPage(page);
    // If the help yielded no options, a manual page with none would match it trivially, so the
    // help must give at least one.
    ASSERT_FALSE(help.empty()) << run.out;
    // Two one-sided differences rather than one equality, so the message says on which side each
    // option is missing.
    std::set<std::string> onlyHelp;
    std::set<std::string> onlyManual;
    for (const std::string& o : help)
        if (!manual.contains(o))
            onlyHelp.insert(o);
    for (const std::string& o : manual)
        if (!help.contains(o))
            onlyManual.insert(o);
    EXPECT_TRUE(onlyHelp.empty()) << "missing in " << page << ": " << Joined(onlyHelp);
    EXPECT_TRUE(onlyManual.empty()) << "not in --help: " << Joined(onlyManual);
}

// gtest test names accept only letters, digits and underscores, so each '-' becomes '_', as in
// corvane_modulesim.
INSTANTIATE_TEST_SUITE_P(Programs, ProgramCommandLineTest, testing::ValuesIn(kPrograms),
                         [](const auto& row) {
                             std::string name = row.param.name;
                             for (char& c : name)
                                 c = c == '-' ? '_' : c;
                             return name;
                         });

// Every manual page names the others, so that a reader of one finds the rest.
TEST(ManualPages, SeeAlsoNamesEveryOtherProgram) {
    for (const SProgram& program : kPrograms) {
        // Labels each failure with the page being checked.
        SCOPED_TRACE(program.name);
        // A missing page reads as empty text, which makes the assertion below fail and stops the
        // whole test at that page.
        std::ifstream in(fs::path(MAN_PAGE_DIR) / (std::string(program.name) + ".1"));
        std::stringstream text;
        text << in.rdbuf();
        const std::string page = text.str();
        // Only this exact heading is found, and the section runs from it to the end of the page,
        // so names in any later section count too.
        const auto seeAlso = page.find(".SH SEE ALSO");
        ASSERT_NE(seeAlso, std::string::npos);
        const std::string section = Unroff(page.substr(seeAlso));
        for (const SProgram& other : kPrograms) {
            if (&other != &program) {
                // Expects for example ".BR renewer (1)", which unroffs to contain "renewer (1)".
                // Comparing addresses skips the page's own program.
                EXPECT_NE(section.find(std::string(other.name) + " (1)"), std::string::npos)
                    << other.name;
            }
        }
    }
}

// A log folder the user may not write in: the prescribed message, then the system's reason.
TEST(LoggerMessages, ReadOnlyLogFolderGivesTheSystemsReason) {
    const passwd* nobody = getpwnam("nobody");
    // Switching to user nobody needs an effective uid of 0, so otherwise the test is skipped.
    if (geteuid() != 0 || nobody == nullptr)
        GTEST_SKIP() << "needs the administrator to run the logger as user nobody";
    // mkdtemp replaces the X's in place, so after the call pattern holds the created folder's
    // name.
    char pattern[] = "/tmp/corvane-readonly-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    // The settings file is written while the folder is still private; the temporary stream closes
    // at the end of the statement.
    std::ofstream(dir / "Corvane.ini") << "[CorvaneView]\nm_bFileExcel=0\n";
    // mkdtemp makes the folder 0700. Mode 0755 lets nobody read the settings file but not create
    // the log file in the folder.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    const SProgramResult run =
        updater_test::RunProgramAs(nobody->pw_uid, nobody->pw_gid, LOGGER_PROGRAM,
                                   {"--settings", (dir / "Corvane.ini").string(), "--log-dir",
                                    dir.string(), "--port", "/dev/null", "--quiet"},
                                   {});
    // The folder is removed before the assertions so a failing ASSERT cannot leave it behind.
    fs::remove_all(dir);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitStatus, 1);
    // Only the message up to the folder's path is fixed; whatever follows the path is not checked.
    EXPECT_NE(run.err.find("CRITICAL ERROR: Problem with initializing log file '" + dir.string()),
              std::string::npos)
        << run.err;
    // The prescribed advice and the reason are on consecutive lines; "Permission denied" is the
    // system's text for EACCES.
    EXPECT_NE(run.err.find("Try to change the Log file path.\nReason: Permission denied"),
              std::string::npos)
        << run.err;
}

} // namespace
