/*
 * Drives CRenewer directly, with fakes in place of the network, the windows and the clock. The
 * fixture's Run builds a fresh CRenewer for every call. It passes a downloader that records each
 * address and target and writes a canned body, and a UI that counts framework starts and collects
 * shown records. It also passes a scripted message service capturing error boxes, string streams
 * for both outputs, folders whose program-folder writability comes from a flag, and a clock
 * returning the fixture's now. Fixture state persists between calls, so a test can change the
 * body, clock or flags and run again.
 */
#include "updater/Renewer.h"

#include "messagebox/testing/ScriptedMessageService.h"
#include "updater/UpdateMessages.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>

using monitor_test::ReadFile;
using monitor_test::TempDir;
using monitor_test::WriteFile;
using updater::CRenewer;
using updater::CRenewerFolders;
using updater::CUpdateMessages;
using updater::CUpdateRecord;

namespace {

// Writes a canned body to the target, or fails without touching it.
class CFakeDownloader : public updater::IDownloader {
public:
    // Both lists grow on every call, failed ones included, so tests count attempts by urls.size()
    // and see through paths where the copy was meant to go.
    bool Download(const std::string& url, const std::string& path, std::string& error) override {
        urls.push_back(url);
        paths.push_back(path);
        // An unset body is the failing case; its reason, connection refused, is what diagnostics
        // and error boxes later show.
        if (!body) {
            error = "connection refused";
            return false;
        }
        WriteFile(path, *body);
        return true;
    }
    std::optional<std::string> body;
    std::vector<std::string> urls;
    std::vector<std::string> paths;
};

class CFakeUi : public updater::IUpdateUi {
public:
    // startWorks decides whether the window framework comes up, and starts lets tests see that
    // console runs never try.
    bool Start() override {
        ++starts;
        return startWorks;
    }
    void ShowLatest(const CUpdateRecord& record) override { latest.push_back(record); }
    void ShowUpdate(const CUpdateRecord& record) override { updates.push_back(record); }

    bool startWorks = true;
    int starts = 0;
    std::vector<CUpdateRecord> latest;
    std::vector<CUpdateRecord> updates;
};

// The name, Corvane Suite, differs from the command-line name, so the reports show which one they
// use.
std::string Description(const std::string& version) {
    return "<update><name>Corvane Suite</name><version>" + version +
           "</version><date>today</date><url>https://example.invalid/</url>"
           "<description>news</description></update>";
}

class RenewerTest : public ::testing::Test {
protected:
    RenewerTest() {
        WriteFile(dir.File("Renewer.ini"), "[Corvane]\nBaseURL=http://updates.invalid/corvane/\n");
    }

    int Run(const std::vector<std::string>& args) {
        // Output, diagnostics and captured boxes are cleared before each run, so every assertion
        // sees only that run.
        out.str("");
        diagnostics.str("");
        messages.Reset();
        // Whether the program folder is writable is told, not asked: the tests may run as
        // the administrator, whom no permission bits stop.
        CRenewer renewer(downloader, ui, messages, out, diagnostics,
                         CRenewerFolders(dir.Path(), userCache,
                                         [this](const std::string& folder) {
                                             // Only the program folder is ever judged, and only by
                                             // the flag; any other folder counts as not writable.
                                             return folder == dir.Path() && programWritable;
                                         }),
                         [this] { return now; });
        return renewer.Run(args);
    }
    std::string Banner() const { return CUpdateMessages::Banner(); }
    std::string LocalCopy() const { return dir.File("Corvane.xml"); }

    TempDir dir;
    TempDir home;
    // Lies below home but is not created here; CopyFolder creates it with mode 0700 when the
    // program folder is refused.
    std::string userCache = home.Path() + "/.cache/renewer";
    bool programWritable = true;
    CFakeDownloader downloader;
    CFakeUi ui;
    CScriptedMessageService messages;
    std::ostringstream out;
    std::ostringstream diagnostics;
    // Injected as the clock. Tests set it to a copy's modification time or move it a day ahead to
    // control which copy counts as today's.
    std::time_t now = std::time(nullptr);
};

TEST_F(RenewerTest, ConsoleReportsNewerEqualAndOlderVersions) {
    const struct {
        const char* released;
        int exitCode;
        const char* line;
    } cases[] = {
        // The prescribed line, then the version found.
        {"4.1.0.10", CRenewer::EXIT_NEWER,
         "New update is available for Corvane Suite!\nVersion 4.1.0.10 (installed: 4.1.0.2)\n"},
        {"4.1.0.2", CRenewer::EXIT_LATEST, "You are using the latest version of Corvane Suite\n"},
        {"4.1", CRenewer::EXIT_LATEST, "You are using the latest version of Corvane Suite\n"},
    };
    for (const auto& c : cases) {
        downloader.body = Description(c.released);
        EXPECT_EQ(Run({"Corvane", "4.1.0.2", "-force"}), c.exitCode) << c.released;
        EXPECT_EQ(out.str(), Banner() + c.line);
    }
    EXPECT_EQ(downloader.urls.back(), "http://updates.invalid/corvane/Corvane.xml");
    // Console runs never start the window framework.
    EXPECT_EQ(ui.starts, 0);
}

TEST_F(RenewerTest, GuiModeReportsThroughTheWindowsOnly) {
    downloader.body = Description("4.1.0.10");
    EXPECT_EQ(Run({"Corvane", "4.1.0.2", "-GUI", "-force"}), CRenewer::EXIT_NEWER);
    // With -gui the console holds nothing after the banner; the record goes to the window instead.
    EXPECT_EQ(out.str(), Banner());
    ASSERT_EQ(ui.updates.size(), 1u);
    EXPECT_EQ(ui.updates[0].version, "4.1.0.10");
    EXPECT_EQ(ui.updates[0].url, "https://example.invalid/");

    downloader.body = Description("4.1.0.2");
    EXPECT_EQ(Run({"Corvane", "4.1.0.2", "-gui", "-force"}), CRenewer::EXIT_LATEST);
    EXPECT_EQ(out.str(), Banner());
    ASSERT_EQ(ui.latest.size(), 1u);
    EXPECT_EQ(ui.latest[0].name, "Corvane Suite");
}

TEST_F(RenewerTest, FrameworkThatCannotStartEndsTheGuiCheck) {
    ui.startWorks = false;
    downloader.body = Description("4.1.0.10");
    EXPECT_EQ(Run({"Corvane", "4.1.0.2", "-gui"}), CRenewer::EXIT_FAILED);
    EXPECT_EQ(out.str(), CUpdateMessages::FrameworkFailed());
    // The framework is started before any download, so nothing was fetched.
    EXPECT_TRUE(downloader.urls.empty());
    // The console check needs no framework.
    EXPECT_EQ(Run({"Corvane", "4.1.0.2"}), CRenewer::EXIT_NEWER);
    // starts is still 1 from the GUI run, because the console run did not try.
    EXPECT_EQ(ui.starts, 1);
}

TEST_F(RenewerTest, UsageErrorsTouchNothing) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"Corvane"},
          std::vector<std::string>{"Corvane", "4.1.0.2", "-gui", "-force", "extra"},
          std::vector<std::string>{"../Corvane", "4.1.0.2"},
          std::vector<std::string>{"-force", "Corvane", "4.1.0.0"},
          std::vector<std::string>{"Corvane", "4.1.0.2", "--force"}}) {
        // An application name with a path part counts as malformed, just like wrong counts and
        // misplaced or double-dash flags.
        EXPECT_EQ(Run(args), CRenewer::EXIT_FAILED);
        EXPECT_EQ(out.str(), CUpdateMessages::Usage());
        // What was wrong goes to standard error, in front of the usage text.
        EXPECT_EQ(diagnostics.str().rfind("renewer: ", 0), 0u) << diagnostics.str();
    }
    EXPECT_TRUE(downloader.urls.empty());
    EXPECT_EQ(ui.starts, 0);
}

TEST_F(RenewerTest, HelpAndVersionStandAlone) {
    // --help and --version count as success and need no other argument. The help text begins with
    // the usage line and continues with option descriptions such as -force.
    EXPECT_EQ(Run({"--help"}), CRenewer::EXIT_LATEST);
    EXPECT_EQ(out.str().rfind(CUpdateMessages::Usage(), 0), 0u) << out.str();
    EXPECT_NE(out.str().find("  -force"), std::string::npos) << out.str();
    EXPECT_EQ(Run({"--version"}), CRenewer::EXIT_LATEST);
    EXPECT_EQ(out.str(), CUpdateMessages::VersionReport());
    EXPECT_NE(out.str().find(CUpdateMessages::TOOL_VERSION), std::string::npos);
    EXPECT_TRUE(downloader.urls.empty());
}

TEST_F(RenewerTest, MissingBaseUrlNamesTheApplication) {
    downloader.body = Description("9.0.0.0");
    EXPECT_EQ(Run({"Readout", "1.0.0.0"}), CRenewer::EXIT_FAILED);
    EXPECT_EQ(out.str(), "ERROR: BaseURL for Readout not found in Renewer.ini\n");

    // An empty BaseURL is treated like a missing one.
    WriteFile(dir.File("Renewer.ini"), "[Corvane]\nBaseURL=\n");
    EXPECT_EQ(Run({"Corvane", "1.0.0.0"}), CRenewer::EXIT_FAILED);
    EXPECT_EQ(out.str(), "ERROR: BaseURL for Corvane not found in Renewer.ini\n");
    EXPECT_TRUE(downloader.urls.empty());
}

TEST_F(RenewerTest, UnknownProgramFolderReadsNoSettings) {
    downloader.body = Description("9.0.0.0");
    // An empty program folder leaves no place to find Renewer.ini, so the same missing-BaseURL
    // message appears. This CRenewerFolders uses its default writability test.
    CRenewer renewer(downloader, ui, messages, out, diagnostics, CRenewerFolders("", userCache),
                     [this] { return now; });
    EXPECT_EQ(renewer.Run({"Corvane", "1.0.0.0"}), CRenewer::EXIT_FAILED);
    EXPECT_EQ(out.str(), "ERROR: BaseURL for Corvane not found in Renewer.ini\n");
}

TEST_F(RenewerTest, BaseUrlIsCutAsByTheSettingsBuffer) {
    const std::string base = "http://h.invalid/" + std::string(300, 'a') + "/";
    WriteFile(dir.File("Renewer.ini"), "[Corvane]\nBaseURL=" + base + "\n");
    downloader.body = Description("1.0.0.0");
    Run({"Corvane", "1.0.0.0"});
    ASSERT_EQ(downloader.urls.size(), 1u);
    EXPECT_EQ(downloader.urls[0], base.substr(0, 259) + "Corvane.xml");
}

TEST_F(RenewerTest, FailedDownloadReportsTheAddressAndKeepsTheCopy) {
    WriteFile(LocalCopy(), Description("1.0.0.0"));
    // Three days back makes the copy stale, so the run downloads and the fake refuses.
    const timespec old[2] = {{now - 3 * 24 * 3600, 0}, {now - 3 * 24 * 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, LocalCopy().c_str(), old, 0), 0);

    EXPECT_EQ(Run({"Corvane", "1.0.0.0"}), CRenewer::EXIT_FAILED);
    EXPECT_EQ(out.str(),
              Banner() + "ERROR: Checking for update http://updates.invalid/corvane/Corvane.xml\n");
    // The reason goes to standard error, not into the console line.
    EXPECT_NE(diagnostics.str().find("connection refused"), std::string::npos);
    EXPECT_EQ(ReadFile(LocalCopy()), Description("1.0.0.0"));
}

TEST_F(RenewerTest, DescriptionThatCannotBeLoadedIsReported) {
    for (const std::string& body :
         {std::string(40000, ' ') + Description("9.0.0.0"), std::string("no xml here")}) {
        downloader.body = body;
        EXPECT_EQ(Run({"Corvane", "1.0.0.0", "-force"}), CRenewer::EXIT_FAILED);
        EXPECT_EQ(out.str(), Banner() + "ERROR: Failed to load " + LocalCopy() + "\n");
    }
}

TEST_F(RenewerTest, DownloadsOnceADayUnlessForced) {
    downloader.body = Description("4.1.0.2");
    EXPECT_EQ(Run({"Corvane", "4.1.0.2"}), CRenewer::EXIT_LATEST);
    EXPECT_EQ(downloader.urls.size(), 1u);
    // "Today" is the day of that download, whatever the wall clock does meanwhile.
    struct stat info {};
    ASSERT_EQ(::stat(LocalCopy().c_str(), &info), 0);
    now = info.st_mtime;

    // The same day the local copy answers, even though the site has news by now.
    downloader.body = Description("4.1.0.10");
    EXPECT_EQ(Run({"Corvane", "4.1.0.2"}), CRenewer::EXIT_LATEST);
    EXPECT_EQ(downloader.urls.size(), 1u);

    // -FORCE in capitals still forces, and the download brings 4.1.0.10.
    EXPECT_EQ(Run({"Corvane", "4.1.0.2", "-FORCE"}), CRenewer::EXIT_NEWER);
    EXPECT_EQ(downloader.urls.size(), 2u);

    // The next day downloads again.
    downloader.body = Description("4.1.0.11");
    // One day later by the injected clock the copy is stale, so the run downloads and overwrites
    // it with 4.1.0.11.
    now += 24 * 3600;
    EXPECT_EQ(Run({"Corvane", "4.1.0.2"}), CRenewer::EXIT_NEWER);
    EXPECT_EQ(downloader.urls.size(), 3u);
    EXPECT_EQ(ReadFile(LocalCopy()), Description("4.1.0.11"));
}

// A check started from the menu ("-gui") must say why it failed, not just end.
TEST_F(RenewerTest, GuiFailuresShowTheirMessageInAnErrorBox) {
    const std::string url = "http://updates.invalid/corvane/Corvane.xml";
    const struct {
        const char* what;
        const char* settings;
        std::optional<std::string> body;
        std::string box;
    } cases[] = {
        {"no BaseURL", "[Readout]\nBaseURL=http://x.invalid/\n", "<update/>",
         "ERROR: BaseURL for Corvane not found in Renewer.ini"},
        {"download failed", nullptr, std::nullopt,
         "ERROR: Checking for update " + url + "\n\nconnection refused"},
        {"not loadable", nullptr, "no xml here", "ERROR: Failed to load " + LocalCopy()},
    };
    // The cases are no section for Corvane, a failed download (unset body) and an unloadable body.
    // For a failed download, the box text is the console line without its newline, an empty line,
    // then the downloader's reason.
    for (const auto& c : cases) {
        if (c.settings != nullptr) {
            WriteFile(dir.File("Renewer.ini"), c.settings);
        }
        downloader.body = c.body;
        EXPECT_EQ(Run({"Corvane", "4.1.0.2", "-gui", "-force"}), CRenewer::EXIT_FAILED) << c.what;
        ASSERT_EQ(messages.Messages().size(), 1u) << c.what;
        const SMessage& box = messages.Messages()[0].message;
        EXPECT_EQ(box.caption, "Renewer");
        EXPECT_EQ(box.text, c.box);
        EXPECT_EQ(box.icon, EMessageIcon::Error);
        EXPECT_EQ(box.buttons, EMessageButtons::Ok);
        // The console still has the message, as without "-gui".
        EXPECT_NE(out.str().find(c.box.substr(0, c.box.find('\n'))), std::string::npos);

        // The same failure without -gui must show no box; the settings are restored afterwards for
        // the next case.
        EXPECT_EQ(Run({"Corvane", "4.1.0.2", "-force"}), CRenewer::EXIT_FAILED) << c.what;
        EXPECT_TRUE(messages.Messages().empty()) << c.what;
        WriteFile(dir.File("Renewer.ini"), "[Corvane]\nBaseURL=http://updates.invalid/corvane/\n");
    }
    // No failing run reached the windows that report results.
    EXPECT_TRUE(ui.latest.empty());
    EXPECT_TRUE(ui.updates.empty());
}

TEST_F(RenewerTest, SuccessfulGuiChecksShowNoErrorBox) {
    for (const char* released : {"4.1.0.10", "4.1.0.2"}) {
        downloader.body = Description(released);
        Run({"Corvane", "4.1.0.2", "-gui", "-force"});
        EXPECT_TRUE(messages.Messages().empty()) << released;
    }
    // Each successful GUI check reported through exactly one window instead.
    EXPECT_EQ(ui.updates.size() + ui.latest.size(), 2u);
}

// A program installed by the administrator and run by a user: the copy goes to the user's
// cache folder, which is created, and is read back from there.
TEST_F(RenewerTest, UnwritableProgramFolderKeepsTheCopyInTheUserCache) {
    programWritable = false;
    // The copy takes the application's name inside the user cache folder.
    const std::string cachedCopy = userCache + "/Corvane.xml";
    downloader.body = Description("4.1.0.10");
    EXPECT_EQ(Run({"Corvane", "4.1.0.2"}), CRenewer::EXIT_NEWER) << diagnostics.str();
    ASSERT_EQ(downloader.paths, std::vector<std::string>{cachedCopy});
    EXPECT_EQ(ReadFile(cachedCopy), Description("4.1.0.10"));
    // The program folder keeps only the settings file.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Renewer.ini"});
    struct stat info {};
    ASSERT_EQ(::stat(userCache.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // The same day the cached copy answers; a copy in the program folder (left by an
    // earlier version or shipped with the program) does not hide it.
    WriteFile(LocalCopy(), Description("4.1.0.2"));
    ASSERT_EQ(::stat(cachedCopy.c_str(), &info), 0);
    now = info.st_mtime;
    downloader.body = Description("4.1.0.11");
    EXPECT_EQ(Run({"Corvane", "4.1.0.2"}), CRenewer::EXIT_NEWER);
    EXPECT_EQ(downloader.urls.size(), 1u);

    // A failed download keeps the cached copy.
    downloader.body.reset();
    EXPECT_EQ(Run({"Corvane", "4.1.0.2", "-force"}), CRenewer::EXIT_FAILED);
    EXPECT_EQ(ReadFile(cachedCopy), Description("4.1.0.10"));

    // Descriptions that cannot be loaded name the copy where it lies.
    downloader.body = "no xml here";
    EXPECT_EQ(Run({"Corvane", "4.1.0.2", "-force"}), CRenewer::EXIT_FAILED);
    // The load error names the cached path, where the copy was written.
    EXPECT_EQ(out.str(), Banner() + "ERROR: Failed to load " + cachedCopy + "\n");
}

TEST_F(RenewerTest, NoFolderForTheCopyFailsTheCheckWithItsReason) {
    programWritable = false;
    // An empty cache path leaves no folder at all, as when neither HOME nor XDG_CACHE_HOME is
    // usable.
    userCache.clear();
    downloader.body = Description("4.1.0.10");
    EXPECT_EQ(Run({"Corvane", "4.1.0.2", "-gui"}), CRenewer::EXIT_FAILED);
    EXPECT_EQ(out.str(),
              Banner() + "ERROR: Checking for update http://updates.invalid/corvane/Corvane.xml\n");
    EXPECT_NE(diagnostics.str().find("not writable"), std::string::npos) << diagnostics.str();
    // The check fails before any download. The diagnostics and the box carry the folder error,
    // whose text names HOME.
    EXPECT_TRUE(downloader.urls.empty());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].message.text.find("HOME"), std::string::npos);
}

TEST_F(RenewerTest, DescriptionWithoutVersionMeansNoUpdate) {
    downloader.body = "<update><name>Corvane</name></update>";
    // A description with no version never counts as newer, even against 0.0.0.1.
    EXPECT_EQ(Run({"Corvane", "0.0.0.1"}), CRenewer::EXIT_LATEST);
    EXPECT_EQ(out.str(), Banner() + "You are using the latest version of Corvane\n");
}

} // namespace
