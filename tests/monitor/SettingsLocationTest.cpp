/*
 * Tests for choosing where the settings file and the base folder live. The choice depends on the
 * inputs and an existence check that stands in for the file system. `Decide` picks one of three
 * modes. Portable applies when `Corvane.ini` exists in the current folder. User applies when the
 * install marker exists beside the program and a home folder or absolute XDG folders are known.
 * Current is used otherwise. `FindProgramFile` resolves a file name against the current and
 * program folders. `CreateFolders` is run against a real temporary folder to check creation,
 * permissions and error text.
 */
#include "monitor/SettingsLocation.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

using EMode = CSettingsLocation::EMode;

// A file system that holds exactly the listed paths.
CSettingsLocation::ExistsCheck Holding(std::set<std::string> paths) {
    // The set is moved into the lambda, so the check owns its own copy of the paths and outlives
    // the argument.
    return [paths = std::move(paths)](const std::string& path) { return paths.count(path) > 0; };
}

// Common inputs: a current folder, a program folder that holds the marker path below, and a home
// folder.
CSettingsLocation::SInputs Inputs() {
    CSettingsLocation::SInputs inputs;
    inputs.currentFolder = "/work/here";
    inputs.programFolder = "/opt/x/lib/corvane";
    inputs.home = "/home/ana";
    return inputs;
}

// Its presence means the program is installed.
const std::string kMarker = "/opt/x/lib/corvane/Corvane.installed";
// Its presence in the current folder selects portable mode.
const std::string kPortableIni = "/work/here/Corvane.ini";

// One decision case: the environment values, the paths that exist, and the expected mode, settings
// path and base folder.
struct SCase {
    const char* name;
    std::string xdgConfigHome;
    std::string xdgDataHome;
    std::string home;
    std::set<std::string> files;
    EMode mode;
    std::string iniPath;
    std::string baseFolder;
};

class SettingsLocationDecision : public testing::TestWithParam<SCase> {};

TEST_P(SettingsLocationDecision, ChoosesTheSettingsFileAndBaseFolder) {
    const SCase& c = GetParam();
    CSettingsLocation::SInputs inputs = Inputs();
    inputs.xdgConfigHome = c.xdgConfigHome;
    inputs.xdgDataHome = c.xdgDataHome;
    inputs.home = c.home;
    // Only the listed `files` exist for this decision, so each case controls exactly which marker
    // and settings file are seen.
    const CSettingsLocation location = CSettingsLocation::Decide(inputs, Holding(c.files));
    EXPECT_EQ(location.Mode(), c.mode);
    EXPECT_EQ(location.IniPath(), c.iniPath);
    EXPECT_EQ(location.BaseFolder(), c.baseFolder);
}

// In User mode the settings go to `<config>/corvane/Corvane.ini` and the base folder to
// `<data>/corvane`. Config defaults to `home/.config` and data to `home/.local/share`. XDG values
// that are not absolute, such as "cfg" or "./dat", fall back to these defaults. A portable
// settings file wins over the marker. Without a marker, or with neither a home nor XDG values, the
// current folder is used for both paths.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsLocationDecision,
                         testing::Values(SCase{"InstalledUsesTheXdgDefaults",
                                               "",
                                               "",
                                               "/home/ana",
                                               {kMarker},
                                               EMode::User,
                                               "/home/ana/.config/corvane/Corvane.ini",
                                               "/home/ana/.local/share/corvane"},
                                         SCase{"InstalledUsesTheXdgVariables",
                                               "/cfg",
                                               "/dat",
                                               "/home/ana",
                                               {kMarker},
                                               EMode::User,
                                               "/cfg/corvane/Corvane.ini",
                                               "/dat/corvane"},
                                         SCase{"RelativeXdgValuesAreIgnored",
                                               "cfg",
                                               "./dat",
                                               "/home/ana",
                                               {kMarker},
                                               EMode::User,
                                               "/home/ana/.config/corvane/Corvane.ini",
                                               "/home/ana/.local/share/corvane"},
                                         SCase{"ASettingsFileInTheCurrentDirectoryWins",
                                               "/cfg",
                                               "/dat",
                                               "/home/ana",
                                               {kMarker, kPortableIni},
                                               EMode::Portable,
                                               kPortableIni,
                                               "/work/here"},
                                         SCase{"PortableAlsoWhenNotInstalled",
                                               "",
                                               "",
                                               "/home/ana",
                                               {kPortableIni},
                                               EMode::Portable,
                                               kPortableIni,
                                               "/work/here"},
                                         SCase{"NotInstalledKeepsTheCurrentDirectory",
                                               "/cfg",
                                               "/dat",
                                               "/home/ana",
                                               {},
                                               EMode::Current,
                                               kPortableIni,
                                               "/work/here"},
                                         SCase{"InstalledWithoutAnyHomeKeepsTheCurrentDirectory",
                                               "",
                                               "",
                                               "",
                                               {kMarker},
                                               EMode::Current,
                                               kPortableIni,
                                               "/work/here"},
                                         SCase{"XdgVariablesStandInForAMissingHome",
                                               "/cfg",
                                               "/dat",
                                               "",
                                               {kMarker},
                                               EMode::User,
                                               "/cfg/corvane/Corvane.ini",
                                               "/dat/corvane"}),
                         [](const testing::TestParamInfo<SCase>& param) {
                             // The case name becomes the test name suffix. Google Test accepts
                             // only letters, digits and underscores there, so case names keep to
                             // those.
                             return std::string(param.param.name);
                         });

TEST(SettingsLocation, NoProgramFolderMeansNotInstalled) {
    CSettingsLocation::SInputs inputs = Inputs();
    // An empty program folder must not be joined with the marker name, or a root or relative
    // lookup could find it.
    inputs.programFolder.clear();
    // "/Corvane.installed" must not count as the marker of an empty program folder.
    const CSettingsLocation location =
        CSettingsLocation::Decide(inputs, Holding({"/Corvane.installed", "Corvane.installed"}));
    EXPECT_EQ(location.Mode(), EMode::Current);
}

TEST(SettingsLocation, FindsAShippedFileBesideTheProgram) {
    const CSettingsLocation::SInputs inputs = Inputs();
    const std::string shipped = "/opt/x/lib/corvane/CmdInterpret.ini";
    // A bare name that exists only beside the program resolves to its full path in the program
    // folder.
    EXPECT_EQ(CSettingsLocation::FindProgramFile("CmdInterpret.ini", inputs, Holding({shipped})),
              shipped);
    // The current directory comes first, as for a program started in its own folder.
    EXPECT_EQ(CSettingsLocation::FindProgramFile("CmdInterpret.ini", inputs,
                                                 Holding({shipped, "/work/here/CmdInterpret.ini"})),
              "CmdInterpret.ini");
    // A path the user chose stays as it is, found or not.
    EXPECT_EQ(CSettingsLocation::FindProgramFile("/etc/mine.ini", inputs, Holding({shipped})),
              "/etc/mine.ini");
    // A bare name that is found nowhere is returned unchanged.
    EXPECT_EQ(CSettingsLocation::FindProgramFile("other.ini", inputs, Holding({shipped})),
              "other.ini");
}

TEST(SettingsLocation, CreatesTheUserFoldersPrivately) {
    monitor_test::TempDir dir;
    CSettingsLocation::SInputs inputs = Inputs();
    // Home lies inside a temporary folder, so the folders created here are real and removed with
    // it.
    inputs.home = dir.Path() + "/home";
    const CSettingsLocation location = CSettingsLocation::Decide(inputs, Holding({kMarker}));
    ASSERT_EQ(location.Mode(), EMode::User);
    std::string error;
    ASSERT_TRUE(location.CreateFolders(error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "/home/.config/corvane"));
    // The base folder gets a `Log` subfolder as well as the config folder.
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "/home/.local/share/corvane/Log"));
    struct stat info {};
    ASSERT_EQ(::stat((dir.Path() + "/home/.config/corvane").c_str(), &info), 0);
    // Only the permission bits are compared. The config folder must be readable and writable by
    // its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A second run finds them there.
    EXPECT_TRUE(location.CreateFolders(error)) << error;
}

TEST(SettingsLocation, AFileInTheWayIsReported) {
    monitor_test::TempDir dir;
    // A regular file at the home path makes creating folders beneath it fail.
    std::ofstream(dir.Path() + "/home") << "not a folder";
    CSettingsLocation::SInputs inputs = Inputs();
    inputs.home = dir.Path() + "/home";
    const CSettingsLocation location = CSettingsLocation::Decide(inputs, Holding({kMarker}));
    std::string error;
    EXPECT_FALSE(location.CreateFolders(error));
    // The error text must name the path that could not be made.
    EXPECT_NE(error.find(dir.Path() + "/home"), std::string::npos) << error;
}

} // namespace
