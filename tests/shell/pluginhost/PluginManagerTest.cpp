// The plug-in host with real plug-in libraries (test plug-ins copied into a folder of the
// test's own) and a recorded main window.

#include "PluginTestSupport.h"

#include "shell/pluginhost/PluginHostWindow.h"
#include "shell/pluginhost/PluginManager.h"

#include "messagebox/testing/ScriptedMessageService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <utility>

using plugintest::IsLoaded;
using plugintest::Recorded;
using plugintest::RecordsOf;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The exact two-line text shown when a plug-in cannot be initialised, for example when it has no
// InitPlugIn; messages are compared word for word.
std::string InitError(const std::string& name) {
    return "ERROR: Could not initialize plugin '" + name + "'\nInvalid or corrupt Plug-In";
}

// The main window as the manager sees it: a "Plugins" menu (or none) and the clean-up before
// unloading, both recorded.
class CRecordingHostWindow : public CPluginHostWindow {
public:
    // Set to false to play a main window without a "Plugins" menu: AppendPluginCommand then fails,
    // and the manager reports it and leaves the command at 0.
    bool hasMenu = true;
    // Each command handed to the window with the plug-in's name, in the order they were added.
    std::vector<std::pair<int, std::string>> menu;

    bool AppendPluginCommand(int command, const std::string& name) override {
        if (!hasMenu)
            return false;
        menu.emplace_back(command, name);
        return true;
    }
    // The loaded check proves the manager cleans up before it unloads, and the "host:release"
    // record places that clean-up among the plug-ins' own records, right after their
    // DestroyPlugIn.
    void ReleasePluginObjects(const CSharedLibrary& library) override {
        EXPECT_TRUE(library.IsLoaded());
        plugintest::Records().emplace_back("host:release");
    }
};

} // namespace

class PluginManagerTest : public testing::Test {
protected:
    // Records is one process-wide list shared by all test plug-ins and tests, so each test must
    // start it empty.
    void SetUp() override { plugintest::Records().clear(); }

    // The entries' names in list order, which follows the order in which discovery met the files.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const CPluginEntry& entry : manager.Entries())
            names.push_back(entry.m_sName);
        return names;
    }
    // Collects the texts of all boxes shown so far and checks the rest of each box on the way, so
    // the tests compare texts only.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& record : messages.Messages()) {
            // Plain boxes with the program's name as caption.
            EXPECT_EQ(record.message.caption, "");
            EXPECT_EQ(record.message.icon, EMessageIcon::None);
            EXPECT_EQ(record.message.buttons, EMessageButtons::Ok);
            texts.push_back(record.message.text);
        }
        return texts;
    }
    // Throws instead of handing back null, so a missing entry fails the test rather than crashing
    // on a null reference.
    const CPluginEntry& Entry(const std::string& name) {
        const CPluginEntry* entry = manager.FindByName(name);
        if (!entry)
            throw std::runtime_error("no entry " + name);
        return *entry;
    }

    plugintest::PluginFolder folder;
    CScriptedMessageService messages;
    CRecordingHostWindow window;
    // Declared last, so it is built after the folder, message service and window it is given and
    // destroyed before them.
    CPluginManager manager{messages, window, folder.Path()};
};

TEST_F(PluginManagerTest, AFolderWithoutPlugInsGivesAnEmptyListAndNoMessage) {
    // A library that is not a plug-in, linked in from the program's build folder.
    folder.LinkProgramLibrary("liblinkwell.so", "liblinkwell.so");
    const std::string notAPlugin = folder.AddPlugin("tp_not_a_plugin", "notaplugin.so");
    const std::string infoFails = folder.AddPlugin("tp_info_fails", "infofails.so");
    // A file with a library's ending that is no library, then a text file and a folder named like
    // a library: none may yield an entry or a message.
    folder.Write("broken.so", "not a library");
    folder.Write("readme.txt", "");
    std::filesystem::create_directory(folder.File("folder.so"));

    manager.Discover();
    manager.ActivateAll();

    EXPECT_THAT(manager.Entries(), IsEmpty());
    EXPECT_THAT(MessageTexts(), IsEmpty());
    EXPECT_THAT(window.menu, IsEmpty());
    // Nothing of theirs was called but GetPluginInfo, and they are unloaded again.
    EXPECT_THAT(plugintest::Records(), IsEmpty());
    // Libraries that turn out to be no plug-ins are unloaded again after Discover.
    EXPECT_FALSE(IsLoaded(notAPlugin));
    EXPECT_FALSE(IsLoaded(infoFails));
}

TEST_F(PluginManagerTest, APlugInOfAnotherKitVersionIsRefusedWithAMessageAndNotCalled) {
    // The "a-", "b-" and "c-" prefixes set the file-name order that the expected messages follow.
    const std::string otherKit = folder.AddPlugin("tp_other_kit", "b-otherkit.so");
    // A plug-in that declares no kit version is reported as version 0.
    const std::string undeclared = folder.AddPlugin("tp_undeclared_kit", "c-undeclared.so");
    folder.AddPlugin("tp_alpha", "a-alpha.so");

    manager.Discover();
    manager.ActivateAll();

    // Plug-ins of this kit load beside them.
    EXPECT_EQ(Names(), std::vector<std::string>{"Alpha"});
    EXPECT_THAT(MessageTexts(),
                ElementsAre("The plug-in " + otherKit +
                                " was not loaded: built for kit version 2, this program has 1."
                                "\nBuild it again with the plug-in kit of this program.",
                            "The plug-in " + undeclared +
                                " was not loaded: built for kit version 0, this program has 1."
                                "\nBuild it again with the plug-in kit of this program."));
    // Not even GetPluginInfo was asked: its texts already cross the binary interface.
    EXPECT_THAT(plugintest::Records(), ElementsAre("Alpha:InitPlugIn"));
    // Refused libraries do not stay loaded.
    EXPECT_FALSE(IsLoaded(otherKit));
    EXPECT_FALSE(IsLoaded(undeclared));
}

TEST_F(PluginManagerTest, DiscoveryReadsThePlugInsInformation) {
    const std::string path = folder.AddPlugin("tp_alpha", "alpha.so");
    manager.Discover();
    ASSERT_EQ(manager.Entries().size(), 1u);
    const CPluginEntry& alpha = manager.Entries().front();
    EXPECT_EQ(alpha.m_sPath, path);
    EXPECT_EQ(alpha.m_sName, "Alpha");
    EXPECT_EQ(alpha.m_sVersion, "1.2.3.4");
    // The description starts with "PAv1.0 ": Arch takes "1.0" from it and DescriptionText the rest
    // after the space.
    EXPECT_EQ(alpha.m_sDescription, "PAv1.0 Corvane Alpha plugin");
    EXPECT_EQ(alpha.Arch(), "1.0");
    EXPECT_EQ(alpha.DescriptionText(), "Corvane Alpha plugin");
    // The compiler's build date and time: "Jan 13 2010 09:47:07".
    EXPECT_THAT(alpha.m_sCreated,
                testing::MatchesRegex("[A-Z][a-z][a-z] [ 0-9][0-9] [0-9]{4} [0-9:]{8}"));
    // Discovery alone only reads the information: the library stays loaded, but nothing is
    // activated and no command is given yet.
    EXPECT_FALSE(alpha.m_bActive);
    EXPECT_TRUE(alpha.HasLibrary());
    EXPECT_EQ(alpha.m_nCommandId, 0);
}

TEST_F(PluginManagerTest, OfTwoFilesWithTheSameNameOnlyTheFirstIsListed) {
    // Both copies report the name "Alpha"; "a-first.so" comes first by file name, so it is kept
    // and the later copy is unloaded.
    const std::string first = folder.AddPlugin("tp_alpha", "a-first.so");
    const std::string second = folder.AddPlugin("tp_alpha", "b-second.so");
    manager.Discover();
    ASSERT_EQ(Names(), std::vector<std::string>{"Alpha"});
    EXPECT_EQ(manager.Entries().front().m_sPath, first);
    EXPECT_TRUE(IsLoaded(first));
    EXPECT_FALSE(IsLoaded(second));

    // The active plug-in's own file is found again and let go without telling the plug-in.
    manager.ActivateAll();
    manager.Discover();
    EXPECT_EQ(Names(), std::vector<std::string>{"Alpha"});
    EXPECT_TRUE(Entry("Alpha").m_bActive);
    // The active entry's loaded library is untouched by the second Discover.
    EXPECT_TRUE(IsLoaded(first));
    // Loading the same file again gives the same loaded library, so DestroyPlugIn would reach the
    // copy the active entry still uses.
    EXPECT_FALSE(Recorded("Alpha:DestroyPlugIn"));
}

TEST_F(PluginManagerTest, LoadingTwiceActivatesNothingTwiceAndKeepsTheCommands) {
    folder.AddPlugin("tp_alpha", "alpha.so");
    folder.AddPlugin("tp_beta", "beta.so");
    for (int pass = 0; pass < 2; ++pass) {
        manager.Discover();
        manager.ActivateAll();
    }
    EXPECT_THAT(RecordsOf("Alpha:InitPlugIn"), testing::SizeIs(1));
    EXPECT_THAT(RecordsOf("Beta:InitPlugIn"), testing::SizeIs(1));
    // Commands are numbered from 40000, one per activated plug-in; a second pass finds both
    // already active and adds none.
    EXPECT_THAT(window.menu, ElementsAre(std::pair<int, std::string>{40000, "Alpha"},
                                         std::pair<int, std::string>{40001, "Beta"}));
    EXPECT_EQ(Entry("Alpha").m_nCommandId, 40000);
    EXPECT_EQ(Entry("Beta").m_nCommandId, 40001);
    // Counts the commands handed out, so the repeat pass does not raise it above 2.
    EXPECT_EQ(manager.Activated(), 2);
    EXPECT_THAT(MessageTexts(), IsEmpty());
}

TEST_F(PluginManagerTest, CommandsFollowTheOrderOfActivation) {
    folder.AddPlugin("tp_alpha", "alpha.so");
    folder.AddPlugin("tp_beta", "beta.so");
    manager.Discover();
    EXPECT_TRUE(manager.ActivateByName("Beta"));
    EXPECT_TRUE(manager.ActivateByName("Beta")); // already active: nothing happens
    manager.ActivateAll();
    // Beta was activated first and got 40000; ActivateAll then gave Alpha the next number,
    // although Alpha comes first in the list.
    EXPECT_EQ(Entry("Beta").m_nCommandId, 40000);
    EXPECT_EQ(Entry("Alpha").m_nCommandId, 40001);
    EXPECT_THAT(RecordsOf("Beta:InitPlugIn"), testing::SizeIs(1));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Beta"})); // list order stays
}

TEST_F(PluginManagerTest, APlugInWithoutInitPlugInIsReportedRemovedAndEndsThePass) {
    folder.AddPlugin("tp_alpha", "1-alpha.so");
    const std::string noInit = folder.AddPlugin("tp_no_init", "2-noinit.so");
    folder.AddPlugin("tp_beta", "3-beta.so");
    manager.Discover();
    // All three are listed after discovery; NoInit's missing InitPlugIn shows only on activation.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "NoInit", "Beta"}));

    manager.ActivateAll();
    EXPECT_THAT(MessageTexts(), ElementsAre(InitError("NoInit")));
    // The failing plug-in is dropped from the list and the pass stops there, so Beta is left
    // inactive and InitPlugIn is never called on it.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_TRUE(Entry("Alpha").m_bActive);
    EXPECT_FALSE(Entry("Beta").m_bActive);
    EXPECT_FALSE(Recorded("Beta:InitPlugIn"));
    // Its DestroyPlugIn ran before the library went.
    EXPECT_THAT(RecordsOf("NoInit:"), ElementsAre("NoInit:DestroyPlugIn"));
    EXPECT_FALSE(IsLoaded(noInit));

    // The next pass goes on with the plug-ins after it.
    manager.ActivateAll();
    EXPECT_TRUE(Entry("Beta").m_bActive);
    // Alpha took 40000 in the first pass and NoInit took none, so Beta gets 40001.
    EXPECT_EQ(Entry("Beta").m_nCommandId, 40001);
    // Only the first pass's message: the second pass does not report the removed plug-in again.
    EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(PluginManagerTest, ActivatingByNameWithoutInitPlugInKeepsTheEntryWithoutItsLibrary) {
    const std::string noInit = folder.AddPlugin("tp_no_init", "noinit.so");
    manager.Discover();
    EXPECT_FALSE(manager.ActivateByName("NoInit"));
    EXPECT_THAT(MessageTexts(), ElementsAre(InitError("NoInit")));
    // Unlike ActivateAll, activating by name keeps the entry in the list, but without its library.
    EXPECT_EQ(Names(), std::vector<std::string>{"NoInit"});
    EXPECT_FALSE(Entry("NoInit").HasLibrary());
    EXPECT_FALSE(Entry("NoInit").m_bActive);
    EXPECT_FALSE(IsLoaded(noInit));
    // An unknown name fails quietly, as the unchanged count of one message below shows.
    EXPECT_FALSE(manager.ActivateByName("Nobody"));
    EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(PluginManagerTest, APlugInWithoutRunPluginIsReportedWhenItsCommandIsPicked) {
    folder.AddPlugin("tp_alpha", "alpha.so");
    folder.AddPlugin("tp_no_run", "norun.so");
    manager.Discover();
    manager.ActivateAll();
    // NoRun comes after Alpha by file name and so gets the second command; a missing RunPlugin
    // does not stop activation.
    ASSERT_EQ(Entry("NoRun").m_nCommandId, 40001);
    EXPECT_THAT(MessageTexts(), IsEmpty());

    // The error is reported only now, when the command that would run the plug-in is picked.
    manager.RunByCommand(40001);
    EXPECT_THAT(MessageTexts(), ElementsAre("ERROR: Could not find 'RunPlugin' function in "
                                            "Plug-InNoRun\nPlugin corrupt or not valid"));
    manager.RunByCommand(40000);
    // 40002 belongs to no plug-in: nothing runs and no box is shown.
    manager.RunByCommand(40002);
    EXPECT_THAT(RecordsOf("Alpha:RunPlugin"), testing::SizeIs(1));
    EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(PluginManagerTest, WithoutAPluginsMenuAPlugInIsActiveWithoutACommand) {
    window.hasMenu = false;
    folder.AddPlugin("tp_alpha", "alpha.so");
    folder.AddPlugin("tp_beta", "beta.so");
    manager.Discover();
    manager.ActivateAll();
    EXPECT_THAT(MessageTexts(), ElementsAre("ERROR: While adding menu for plugin 'Alpha'",
                                            "ERROR: While adding menu for plugin 'Beta'"));
    // A failed menu entry is reported, but the plug-in stays active.
    EXPECT_TRUE(Entry("Alpha").m_bActive);
    EXPECT_TRUE(Entry("Beta").m_bActive);
    EXPECT_EQ(Entry("Alpha").m_nCommandId, 0);
    // Activated counts commands handed out, so it is 0 here although both plug-ins are active.
    EXPECT_EQ(manager.Activated(), 0);
}

TEST_F(PluginManagerTest, EveryLoadedPlugInGetsTheTelegramActiveOrNot) {
    folder.AddPlugin("tp_alpha", "alpha.so");
    folder.AddPlugin("tp_beta", "beta.so");
    folder.AddPlugin("tp_no_init", "noinit.so");
    manager.Discover();
    ASSERT_TRUE(manager.ActivateByName("Beta"));
    // This failure drops NoInit's library, so the telegram below cannot reach it.
    EXPECT_FALSE(manager.ActivateByName("NoInit")); // listed, but without its library now
    TelegramStructure::BasicTelegram telegram;
    telegram.m_id = 0x123456;

    // Alpha was only discovered and still receives it: loaded libraries get telegrams whether
    // active or not.
    manager.PassTelegram(telegram);
    std::vector<std::string> received;
    // Keeps only telegram records; the list also holds the InitPlugIn calls.
    for (const std::string& record : plugintest::Records())
        if (record.find(":TelReceived:") != std::string::npos)
            received.push_back(record);
    EXPECT_THAT(received, ElementsAre("Alpha:TelReceived:0x123456", "Beta:TelReceived:0x123456"));
}

TEST_F(PluginManagerTest, PlugInsOfVersion1_1GetTheReceiverAndOlderOnesTheTelegramAsBefore) {
    folder.AddPlugin("tp_alpha", "a-alpha.so"); // 1.0: TelReceived only
    folder.AddPlugin("tp_gamma", "b-gamma.so"); // 1.1: both exports
    folder.AddPlugin("tp_delta", "c-delta.so"); // 1.1: TelReceivedFrom only
    manager.Discover();
    ASSERT_EQ(Names(), (std::vector<std::string>{"Alpha", "Gamma", "Delta"}));
    TelegramStructure::BasicTelegram telegram;
    telegram.m_id = 0x123456;

    // With a receiver name given, plug-ins with TelReceivedFrom get the name, and older ones get
    // the telegram alone.
    manager.PassTelegram(telegram, "floor-2");
    manager.PassTelegram(telegram); // a port of one receiver
    std::vector<std::string> received;
    for (const std::string& record : plugintest::Records())
        if (record.find(":TelReceived") != std::string::npos)
            received.push_back(record);
    // Gamma exports both functions but only TelReceivedFrom is called; without a receiver it gets
    // an empty name, so its record ends in ":".
    EXPECT_THAT(received,
                ElementsAre("Alpha:TelReceived:0x123456", "Gamma:TelReceivedFrom:0x123456:floor-2",
                            "Delta:TelReceivedFrom:0x123456:floor-2", "Alpha:TelReceived:0x123456",
                            "Gamma:TelReceivedFrom:0x123456:", "Delta:TelReceivedFrom:0x123456:"));
}

TEST_F(PluginManagerTest, OnlyPlugInsWithFillLogColumnTextFillColumns) {
    folder.AddPlugin("tp_alpha", "alpha.so");
    folder.AddPlugin("tp_bare", "bare.so");
    manager.Discover();
    LogColumnTextList list;
    // Works on entries that are only discovered; a plug-in without FillLogColumnText returns false
    // and leaves the list untouched.
    EXPECT_FALSE(manager.FillColumns(*manager.FindByName("Bare"), list));
    EXPECT_THAT(list, IsEmpty());
    EXPECT_TRUE(manager.FillColumns(*manager.FindByName("Alpha"), list));
    ASSERT_EQ(list.size(), 1u);
    // Column 13 and the name are what the test plug-in itself appends.
    EXPECT_EQ(list[0].column, 13);
    EXPECT_EQ(list[0].text, "Alpha");
}

TEST_F(PluginManagerTest, UnloadingCallsDestroyPlugInInListOrderBeforeEachLibraryGoes) {
    const std::string alpha = folder.AddPlugin("tp_alpha", "alpha.so");
    const std::string bare = folder.AddPlugin("tp_bare", "bare.so");
    const std::string beta = folder.AddPlugin("tp_beta", "beta.so");
    manager.Discover();
    manager.ActivateByName("Beta");
    // Clears discovery's and activation's records so that only the unloading calls remain.
    plugintest::Records().clear();

    // Entries are handled in list order, whether active (Beta) or only discovered (Alpha, Bare):
    // DestroyPlugIn where exported, then the window's clean-up, then the library goes.
    manager.UnloadAll();
    // Bare has no DestroyPlugIn.
    EXPECT_THAT(plugintest::Records(),
                ElementsAre("Alpha:DestroyPlugIn", "host:release", "host:release",
                            "Beta:DestroyPlugIn", "host:release"));
    EXPECT_THAT(manager.Entries(), IsEmpty());
    for (const std::string& path : {alpha, beta, bare})
        EXPECT_FALSE(IsLoaded(path)) << path;
}

TEST_F(PluginManagerTest, RediscoveryUnloadsTheInactivePlugInsItDrops) {
    const std::string alpha = folder.AddPlugin("tp_alpha", "alpha.so");
    manager.Discover();
    std::filesystem::remove(alpha);
    // The file is gone, so its entry is dropped, and its DestroyPlugIn and the window's clean-up
    // run before the library is unloaded.
    manager.Discover();
    EXPECT_THAT(manager.Entries(), IsEmpty());
    EXPECT_THAT(plugintest::Records(), ElementsAre("Alpha:DestroyPlugIn", "host:release"));
    EXPECT_FALSE(IsLoaded(alpha));
}

// Plug-ins come from the program's folder only: never from the current directory.
TEST_F(PluginManagerTest, WithoutAnAbsoluteFolderNothingIsLoaded) {
    const std::string alpha = folder.AddPlugin("tp_alpha", "alpha.so");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    // Each of these names the current directory only relatively, which the manager must refuse
    // even though that directory now holds alpha.so.
    for (const char* where : {"", ".", "./"}) {
        manager.SetFolder(where);
        manager.Discover();
        EXPECT_THAT(manager.Entries(), IsEmpty()) << "'" << where << "'";
    }
    // Restores the working directory, which is shared by the whole process, before the later
    // checks and tests.
    std::filesystem::current_path(before);
    EXPECT_FALSE(IsLoaded(alpha));

    // By default the folder of the running program's file.
    CPluginManager byDefault(messages, window);
    // canonical resolves links and relative parts of the build folder, so both sides name the
    // folder in the same form.
    EXPECT_EQ(std::filesystem::path(byDefault.Folder()),
              std::filesystem::canonical(PROGRAM_LIBRARY_DIR));
}
