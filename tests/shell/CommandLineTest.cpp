/*
 * Checks that CCommandLine::Parse turns an argument list into an action (Run, Help, Version or
 * Error), an options record and an error text. The tests cover the defaults, both forms of --port,
 * help and version flags that end the parse, the exact error texts, and a lenient mode that passes
 * over options the parser does not know. The last two tests fix the usage text, the version report
 * and the CVersionInfo strings built from the build date and time.
 */
#include "shell/CommandLine.h"
#include "shell/VersionInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = CCommandLine::EAction;
using Args = std::vector<std::string>;

TEST(CommandLine, PortAndConnect) {
    // An empty argument list gives the defaults: run, no port, no automatic connect, and both
    // splash and update check on.
    const auto none = CCommandLine::Parse({});
    EXPECT_EQ(none.action, Action::Run);
    EXPECT_EQ(none.options.port, "");
    EXPECT_FALSE(none.options.connect);
    EXPECT_TRUE(none.options.showSplash);
    EXPECT_TRUE(none.options.updateCheck);

    // In the two-word form the argument after --port is the device path, and --connect may follow
    // it.
    const auto both = CCommandLine::Parse(Args{"--port", "/dev/pts/4", "--connect"});
    EXPECT_EQ(both.action, Action::Run);
    EXPECT_EQ(both.options.port, "/dev/pts/4");
    EXPECT_TRUE(both.options.connect);

    // The joined --port=VALUE form gives the same path as the two-word form, and --connect may
    // come first.
    const auto joined =
        CCommandLine::Parse(Args{"--connect", "--port=/dev/serial/by-id/usb-FTDI-if00-port0"});
    EXPECT_EQ(joined.options.port, "/dev/serial/by-id/usb-FTDI-if00-port0");
    EXPECT_TRUE(joined.options.connect);

    // Each negative flag clears one option that defaults to true.
    EXPECT_FALSE(CCommandLine::Parse(Args{"--no-splash"}).options.showSplash);
    EXPECT_FALSE(CCommandLine::Parse(Args{"--no-update-check"}).options.updateCheck);
    // The last --port wins.
    EXPECT_EQ(CCommandLine::Parse(Args{"--port", "a", "--port", "b"}).options.port, "b");
}

TEST(CommandLine, HelpAndVersionEndTheParse) {
    EXPECT_EQ(CCommandLine::Parse(Args{"--help"}).action, Action::Help);
    EXPECT_EQ(CCommandLine::Parse(Args{"-h"}).action, Action::Help);
    EXPECT_EQ(CCommandLine::Parse(Args{"--version"}).action, Action::Version);
    // --version ends the parse: neither the --port before it nor the unknown --bogus after it
    // turns the result into an error.
    EXPECT_EQ(CCommandLine::Parse(Args{"--port", "x", "--version", "--bogus"}).action,
              Action::Version);
}

// One argument list that must fail, with the exact error text Parse must give for it.
struct SBadCase {
    Args args;
    const char* error;
};

TEST(CommandLine, MistakesAreNamed) {
    // A value that is absent and a value that is empty after '=' give the same error, and a bare
    // word is rejected because the parser takes no positional arguments.
    const SBadCase cases[] = {
        {{"--port"}, "option '--port' needs a device path"},
        {{"--port="}, "option '--port' needs a device path"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"/dev/ttyUSB0"}, "unexpected argument '/dev/ttyUSB0'"},
    };
    for (const SBadCase& c : cases) {
        const auto result = CCommandLine::Parse(c.args);
        // The expected text goes into the failure message, so a broken case names itself.
        EXPECT_EQ(result.action, Action::Error) << c.error;
        EXPECT_EQ(result.error, c.error);
    }
}

// With true as the second argument, options Parse does not know are passed over instead of ending
// in an error, and the known options around them still take effect.
TEST(CommandLine, TheEarlyParseSkipsOptionsItDoesNotKnow) {
    // Qt's own options are still in the list before QApplication has taken them out.
    const auto early = CCommandLine::Parse(Args{"-platform", "offscreen", "--version"}, true);
    EXPECT_EQ(early.action, Action::Version);
    const auto run = CCommandLine::Parse(Args{"-style", "fusion", "--port", "/dev/pts/1"}, true);
    EXPECT_EQ(run.action, Action::Run);
    EXPECT_EQ(run.options.port, "/dev/pts/1");
}

TEST(CommandLine, UsageAndVersionTexts) {
    const std::string usage = CCommandLine::Usage("corvane");
    // rfind with start position 0 can only match at the very beginning, so this checks that the
    // usage text starts with the program name it was given.
    EXPECT_EQ(usage.rfind("Usage: corvane [options]\n", 0), 0u);
    for (const char* option :
         {"--port DEVICE", "--connect", "--no-splash", "--no-update-check", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // The version report is the version line and the created line, each ended by a newline.
    EXPECT_EQ(CCommandLine::VersionReport(),
              "Corvane 4.1.0.0\n" + CVersionInfo::CreatedText() + "\n");
}

TEST(VersionInfo, TextsOfTheVersionRecord) {
    EXPECT_EQ(CVersionInfo::ProductVersion(), "4.1.0.0");
    EXPECT_EQ(CVersionInfo::VersionText(), "Corvane 4.1.0.0");
    EXPECT_EQ(CVersionInfo::SplashVersionText(), "Version: 4.1.0.0");
    EXPECT_EQ(CVersionInfo::WindowClassName(), "Corvane 4.1.0.0");
    EXPECT_EQ(CVersionInfo::LegalNoticeText(), CVersionInfo::LegalCopyright() + " ");
    // No blank after the colon.
    EXPECT_EQ(CVersionInfo::CreatedText("Jan 13 2010", "09:45:27"), "Created:Jan 13 2010 09:45:27");
    // With no arguments, CreatedText uses the build date and time; the two-argument call above
    // fixes its inputs, so the layout can be compared exactly.
    EXPECT_EQ(CVersionInfo::CreatedText(),
              "Created:" + CVersionInfo::BuildDate() + " " + CVersionInfo::BuildTime());
    // Sizes 11 and 8 fix the fixed-width date and time layouts noted beside them.
    EXPECT_EQ(CVersionInfo::BuildDate().size(), 11u); // "Mmm dd yyyy"
    EXPECT_EQ(CVersionInfo::BuildTime().size(), 8u);  // "hh:mm:ss"
}

} // namespace
