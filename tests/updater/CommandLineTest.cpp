/*
 * Table-driven gtest cases for CCommandLine::Parse. Each row gives the arguments, whether they
 * parse, and the expected gui and force flags; the name and version are checked against the first
 * two arguments. A second test passes an error string to Parse and checks that the failure message
 * contains the expected phrase. Together the rows fix the rules: two to four arguments, name and
 * version first, flags matched without regard to case, and a name that is a plain file name.
 */
#include "updater/CommandLine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using updater::CCommandLine;

namespace {

struct SLineCase {
    const char* label;
    std::vector<std::string> args;
    bool valid;
    bool gui;
    bool force;
};

// Lets gtest print a failing row by its label instead of dumping the struct's bytes.
void PrintTo(const SLineCase& c, std::ostream* os) {
    *os << c.label;
}

class CommandLineTest : public ::testing::TestWithParam<SLineCase> {};

TEST_P(CommandLineTest, ReadsArgumentsAndFlags) {
    const SLineCase& c = GetParam();
    const auto line = CCommandLine::Parse(c.args);
    // ASSERT ends the test when validity differs, so args[0] and args[1] are read only for lines
    // that parsed, and those always have at least two arguments.
    ASSERT_EQ(line.has_value(), c.valid);
    if (!line) {
        return;
    }
    EXPECT_EQ(line->AppName(), c.args[0]);
    EXPECT_EQ(line->AppVersion(), c.args[1]);
    EXPECT_EQ(line->Gui(), c.gui);
    EXPECT_EQ(line->Force(), c.force);
}

// The lambda turns each label into the test name, so labels must stay unique and be valid
// identifiers. The rows show that -GUI and -Force match, --force does not, five arguments are too
// many, and "Corvane.beta" passes while "..", "." and "" fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        SLineCase{"NoArguments", {}, false, false, false},
        SLineCase{"OneArgument", {"Corvane"}, false, false, false},
        SLineCase{
            "FiveArguments", {"Corvane", "1.0.0.0", "-gui", "-force", "x"}, false, false, false},
        SLineCase{"Plain", {"Corvane", "4.1.0.2"}, true, false, false},
        SLineCase{"GuiUpperCase", {"Corvane", "4.1.0.2", "-GUI"}, true, true, false},
        SLineCase{"BothFlagsAnyOrder", {"Corvane", "4.1.0.2", "-Force", "-gui"}, true, true, true},
        // Beyond the first two, every argument must be a flag.
        SLineCase{"UnknownFlag", {"Corvane", "4.1.0.2", "-verbose"}, false, false, false},
        SLineCase{"DoubleDashFlag", {"Corvane", "4.1.0.2", "--force"}, false, false, false},
        SLineCase{"UnknownAfterAFlag", {"Corvane", "4.1.0.2", "-gui", "-x"}, false, false, false},
        // The first two are the name and the version, wherever a flag stands.
        SLineCase{"FlagsFirst", {"-force", "Corvane", "4.1.0.0"}, false, false, false},
        // Every argument is compared with the flags, the first two as well.
        SLineCase{"FlagAsVersion", {"Corvane", "-force", "-gui"}, true, true, true},
        SLineCase{"PathSeparator", {"../Corvane", "4.1.0.2"}, false, false, false},
        SLineCase{"AbsolutePath", {"/tmp/Corvane", "4.1.0.2"}, false, false, false},
        SLineCase{"DotDot", {"..", "4.1.0.2"}, false, false, false},
        SLineCase{"Dot", {".", "4.1.0.2"}, false, false, false},
        SLineCase{"EmptyName", {"", "4.1.0.2"}, false, false, false},
        SLineCase{"DotsInsideName", {"Corvane.beta", "4.1.0.2"}, true, false, false}),
    [](const ::testing::TestParamInfo<SLineCase>& row) { return row.param.label; });

TEST(CommandLineErrors, SayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"Corvane"}, "expected 2 to 4 arguments, got 1"},
        {{"Corvane", "4.1.0.2", "--force"}, "unknown flag '--force'"},
        {{"Corvane", "4.1.0.2", "-gui", "-x"}, "unknown flag '-x'"},
        {{"-force", "Corvane", "4.1.0.0"}, "app_name and app_version come first"},
        {{"../Corvane", "4.1.0.2"}, "'../Corvane' is no plain file name"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(CCommandLine::Parse(c.args, &error));
        // Parse only fills the string; streaming it prints the whole message when the expected
        // phrase is missing.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

} // namespace
