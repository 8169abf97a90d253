// Runs the real renewer program against a local HTTP server, as the main program runs it.

#include "LocalHttpServer.h"
#include "ProgramRun.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using monitor_test::ReadFile;
using monitor_test::TempDir;
using monitor_test::WriteFile;
using updater_test::CLocalHttpServer;
using updater_test::RunProgram;
using updater_test::RunProgramAs;
using updater_test::SProgramResult;

namespace {

// exitStatus holds only the low eight bits of the exit value, so -1 becomes 255; every failure
// case compares against this.
constexpr int kFailed = 255; // the checker's -1 as its parent sees it
// Expected as the whole of standard output for any malformed command line, while the specific
// complaint goes to standard error.
const std::string kUsage = "Usage: renewer <app_name> <app_version> [-gui] [-force]\n";

// Serves as both the served body and the expected local copy. Tests compare the stored file to
// this text byte for byte, so the program must save the body unchanged.
std::string Description(const std::string& version) {
    return "<?xml version=\"1.0\"?>\n<update>\n  <name>Corvane</name>\n  <version>" + version +
           "</version>\n  <date>13.01.2010</date>\n  <url>https://example.invalid/corvane</url>\n"
           "  <description>Faster log.</description>\n</update>\n";
}

class RenewerProgramTest : public ::testing::Test {
protected:
    // One copy of the program per test program; every test links it into its own folder,
    // which the program takes as its home (settings and downloaded copies).
    static void SetUpTestSuite() {
        // RENEWER_PROGRAM is the path of the built program, copied once so each test can hard-link
        // it cheaply.
        s_suiteDir = std::make_unique<TempDir>();
        std::filesystem::copy_file(RENEWER_PROGRAM, s_suiteDir->File("renewer"));
    }
    static void TearDownTestSuite() { s_suiteDir.reset(); }

    void SetUp() override {
        // A port of 0 means the local server did not start, and the settings written below would
        // point nowhere.
        ASSERT_NE(server.Port(), 0);
        // Tests compare printed paths, such as the one after "Failed to load", with LocalCopy(),
        // which is built from this canonical form.
        folder = std::filesystem::canonical(dir.Path()).string();
        program = folder + "/renewer";
        // A hard link is cheap; when it cannot be made, for instance across file systems, a full
        // copy serves instead. Either way the program sits in this test's own folder.
        if (::link(s_suiteDir->File("renewer").c_str(), program.c_str()) != 0) {
            std::filesystem::copy_file(s_suiteDir->File("renewer"), program);
        }
        // The section named after the application holds BaseURL, and the program appends
        // "Corvane.xml" to it, which gives Url().
        WriteFile(folder + "/Renewer.ini",
                  "; update sites\n[Corvane]\nBaseURL=" + server.Origin() + "/updates/\n");
        server.Set("/updates/Corvane.xml", CLocalHttpServer::Ok(Description("4.1.0.10")));
    }

    SProgramResult Run(const std::vector<std::string>& args,
                       std::vector<std::string> environment = {}) {
        // No proxy between the program and the local server; no windows that stay open.
        environment.insert(environment.begin(),
                           {"QT_QPA_PLATFORM=offscreen", "RENEWER_AUTOCLOSE_MS",
                            "no_proxy=127.0.0.1", "NO_PROXY=127.0.0.1"});
        // The defaults sit in front of the caller's entries. The bare RENEWER_AUTOCLOSE_MS removes
        // any inherited value, and a test that wants windows to close adds
        // RENEWER_AUTOCLOSE_MS=200 after it.
        SProgramResult result = RunProgram(program, args, environment);
        // A run that did not start or hit the 90-second default timeout fails the test, yet the
        // result is still returned for further checks.
        EXPECT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        return result;
    }
    std::string Url() const { return server.Origin() + "/updates/Corvane.xml"; }
    std::string LocalCopy() const { return folder + "/Corvane.xml"; }
    // Counts the requests the server received for the description, so a test can tell a download
    // from a reuse of the local copy.
    int Downloads() const { return server.Requests("/updates/Corvane.xml"); }
    static std::string Banner(const std::string& out) { return out.substr(0, BannerSize(out)); }
    // The banner ends with a line of 51 dashes and an empty line, 54 characters in all. A match at
    // offset 20 gives a size of 20 + 54 = 74. No match gives 0, which Banner turns into an empty
    // string.
    static std::size_t BannerSize(const std::string& out) {
        const std::string dashes = "\n" + std::string(51, '-') + "\n\n";
        const std::size_t at = out.find(dashes);
        return at == std::string::npos ? 0 : at + dashes.size();
    }
    // The console output after the banner; "<no banner>" when there was none.
    static std::string AfterBanner(const SProgramResult& result) {
        const std::size_t size = BannerSize(result.out);
        return size == 0 ? "<no banner>" : result.out.substr(size);
    }
    // Writes the local copy and dates both its access and modification times three days back, so
    // the next run treats it as from an earlier day and downloads again.
    void MakeLocalCopyOld(const std::string& text) {
        WriteFile(LocalCopy(), text);
        const std::time_t old = std::time(nullptr) - 3 * 24 * 3600;
        const timespec times[2] = {{old, 0}, {old, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, LocalCopy().c_str(), times, 0), 0);
    }

    static std::unique_ptr<TempDir> s_suiteDir;
    TempDir dir;
    CLocalHttpServer server;
    std::string folder;
    std::string program;
};

std::unique_ptr<TempDir> RenewerProgramTest::s_suiteDir;

TEST_F(RenewerProgramTest, NewerVersionEndsWithOne) {
    const SProgramResult result = Run({"Corvane", "4.1.0.2"});
    EXPECT_EQ(result.exitStatus, 1);
    const std::string banner = Banner(result.out);
    // rfind with position 0 only tests whether the banner starts with the name and version.
    EXPECT_EQ(banner.rfind("Renewer 1.0.1.0", 0), 0u) << result.out;
    EXPECT_EQ(AfterBanner(result),
              "New update is available for Corvane!\nVersion 4.1.0.10 (installed: 4.1.0.2)\n");
    // The downloaded body is kept in the program's folder as Corvane.xml, exactly as served.
    EXPECT_EQ(ReadFile(LocalCopy()), Description("4.1.0.10"));
    EXPECT_EQ(Downloads(), 1);
}

TEST_F(RenewerProgramTest, EqualOrOlderVersionEndsWithZero) {
    for (const char* released : {"4.1.0.2", "4.1"}) {
        server.Set("/updates/Corvane.xml", CLocalHttpServer::Ok(Description(released)));
        // -force is needed for the second version, because the first run leaves today's copy,
        // which would otherwise answer without a download.
        const SProgramResult result = Run({"Corvane", "4.1.0.2", "-force"});
        EXPECT_EQ(result.exitStatus, 0) << released;
        EXPECT_EQ(AfterBanner(result), "You are using the latest version of Corvane\n");
    }
}

TEST_F(RenewerProgramTest, WrongCommandLinesPrintTheUsage) {
    // Too few arguments, too many, an application name with a path part, a flag before the
    // positional arguments, and a double-dash flag each count as malformed.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"Corvane"},
          std::vector<std::string>{"Corvane", "4.1.0.2", "-gui", "-force", "more"},
          std::vector<std::string>{"../Corvane", "4.1.0.2"},
          std::vector<std::string>{"-force", "Corvane", "4.1.0.2"},
          std::vector<std::string>{"Corvane", "4.1.0.2", "--force"}}) {
        const SProgramResult result = Run(args);
        EXPECT_EQ(result.exitStatus, kFailed);
        EXPECT_EQ(result.out, kUsage);
        EXPECT_EQ(result.err.rfind("renewer: ", 0), 0u) << result.err;
    }
    // None of these command lines reaches the network.
    EXPECT_EQ(Downloads(), 0);
}

TEST_F(RenewerProgramTest, UpperCaseGuiFlagReportsInWindowsNotOnTheConsole) {
    // The windows close themselves after a moment (RENEWER_AUTOCLOSE_MS).
    const SProgramResult newer = Run({"Corvane", "4.1.0.2", "-GUI"}, {"RENEWER_AUTOCLOSE_MS=200"});
    // Flags match in any letter case. In window mode the console gets only the banner, while the
    // exit value still tells newer from latest.
    EXPECT_EQ(newer.exitStatus, 1) << newer.err;
    EXPECT_EQ(AfterBanner(newer), "");

    const SProgramResult latest =
        Run({"Corvane", "4.1.0.10", "-Gui"}, {"RENEWER_AUTOCLOSE_MS=200"});
    EXPECT_EQ(latest.exitStatus, 0) << latest.err;
    EXPECT_EQ(AfterBanner(latest), "");
}

// A failed check from the menu shows its error box; for automated runs it closes itself.
TEST_F(RenewerProgramTest, GuiFailureReportsAndEnds) {
    server.Set("/updates/Corvane.xml", CLocalHttpServer::Status(404, "<html>gone</html>"));
    const SProgramResult result =
        Run({"Corvane", "4.1.0.2", "-gui", "-force"}, {"RENEWER_AUTOCLOSE_MS=200"});
    // The error line still reaches the console, and the HTTP reason goes to standard error.
    EXPECT_EQ(result.exitStatus, kFailed);
    EXPECT_EQ(AfterBanner(result), "ERROR: Checking for update " + Url() + "\n");
    EXPECT_NE(result.err.find("HTTP status 404"), std::string::npos) << result.err;
}

TEST_F(RenewerProgramTest, GuiModeWithoutUsableDisplayFailsCleanly) {
    // No platform of that name exists, so the window framework cannot start.
    const std::vector<std::string> noDisplay{"QT_QPA_PLATFORM=no-such-platform"};
    const SProgramResult gui = Run({"Corvane", "4.1.0.2", "-GUI"}, noDisplay);
    EXPECT_EQ(gui.exitStatus, kFailed);
    EXPECT_EQ(gui.out, "Fatal Error: Qt initialization failed\n");
    // The framework is started before any download, so the failed start fetched nothing.
    EXPECT_EQ(Downloads(), 0);

    // The console check does not need the framework.
    const SProgramResult console = Run({"Corvane", "4.1.0.2"}, noDisplay);
    EXPECT_EQ(console.exitStatus, 1);
    EXPECT_EQ(AfterBanner(console),
              "New update is available for Corvane!\nVersion 4.1.0.10 (installed: 4.1.0.2)\n");
}

TEST_F(RenewerProgramTest, MissingBaseUrlNamesTheApplication) {
    WriteFile(folder + "/Renewer.ini", "[Readout]\nBaseURL=" + server.Origin() + "/updates/\n");
    const SProgramResult noSection = Run({"Corvane", "4.1.0.2"});
    EXPECT_EQ(noSection.exitStatus, kFailed);
    // No banner precedes this error; the whole output is this single line.
    EXPECT_EQ(noSection.out, "ERROR: BaseURL for Corvane not found in Renewer.ini\n");

    ASSERT_EQ(::unlink((folder + "/Renewer.ini").c_str()), 0);
    // Without any settings file, the message is the same as for a missing section.
    const SProgramResult noFile = Run({"Corvane", "4.1.0.2"});
    EXPECT_EQ(noFile.exitStatus, kFailed);
    EXPECT_EQ(noFile.out, "ERROR: BaseURL for Corvane not found in Renewer.ini\n");
    EXPECT_EQ(Downloads(), 0);
}

TEST_F(RenewerProgramTest, FailedDownloadsKeepTheOldCopy) {
    // Starting from a copy dated days back makes each run download.
    MakeLocalCopyOld(Description("4.1.0.2"));
    server.Set("/updates/Corvane.xml", CLocalHttpServer::Cut(Description("4.1.0.10")));
    const SProgramResult cut = Run({"Corvane", "4.1.0.2"});
    EXPECT_EQ(cut.exitStatus, kFailed);
    EXPECT_EQ(AfterBanner(cut), "ERROR: Checking for update " + Url() + "\n");

    server.Set("/updates/Corvane.xml", CLocalHttpServer::Status(404, "<html>gone</html>"));
    const SProgramResult missing = Run({"Corvane", "4.1.0.2"});
    EXPECT_EQ(missing.exitStatus, kFailed);
    EXPECT_EQ(AfterBanner(missing), "ERROR: Checking for update " + Url() + "\n");
    // Both failing responses were actually fetched, one request each.
    EXPECT_EQ(Downloads(), 2);

    // The expected address is taken while the server still runs.
    const std::string url = Url();
    server.Stop();
    const SProgramResult down = Run({"Corvane", "4.1.0.2", "-force"});
    EXPECT_EQ(down.exitStatus, kFailed);
    EXPECT_EQ(AfterBanner(down), "ERROR: Checking for update " + url + "\n");

    EXPECT_EQ(ReadFile(LocalCopy()), Description("4.1.0.2"));
    // Only the three original entries remain, so no failed run leaves a partial or temporary file
    // beside the copy.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"Corvane.xml", "Renewer.ini", "renewer"}));
}

TEST_F(RenewerProgramTest, DescriptionOf40000BytesIsNotLoaded) {
    // Today's local copy of that size (put there by hand, say) is read and refused.
    const std::string padded = Description("4.1.0.10") + "<!--" + std::string(40000, 'x') + "-->";
    // The copy is written now, so it counts as today's and is read without any download, as a
    // Downloads() of 0 confirms.
    WriteFile(LocalCopy(), padded.substr(0, 40000));
    const SProgramResult result = Run({"Corvane", "4.1.0.2"});
    EXPECT_EQ(result.exitStatus, kFailed);
    EXPECT_EQ(AfterBanner(result), "ERROR: Failed to load " + LocalCopy() + "\n");
    EXPECT_EQ(Downloads(), 0);
}

// A body past the size a description may have is stopped while it arrives: the previous
// copy stays and no partial file is left, whether the server announces the size or not.
TEST_F(RenewerProgramTest, OversizedDownloadsAreStoppedAndKeepTheOldCopy) {
    const std::string padded =
        Description("4.1.0.10") + "<!--" + std::string(1024 * 1024, 'x') + "-->";
    // Three oversized bodies: 40000 bytes, then 1 MiB sent with Ok and 1 MiB sent with
    // Unannounced. Each exceeds the 32768 bytes named in the error.
    const CLocalHttpServer::Response cases[] = {
        CLocalHttpServer::Ok(padded.substr(0, 40000)),
        CLocalHttpServer::Ok(padded.substr(0, 1024 * 1024)),
        CLocalHttpServer::Unannounced(padded.substr(0, 1024 * 1024)),
    };
    for (const CLocalHttpServer::Response& response : cases) {
        // Dated back before each case, so every run downloads instead of trusting today's copy.
        MakeLocalCopyOld(Description("4.1.0.2"));
        server.Set("/updates/Corvane.xml", response);
        const SProgramResult result = Run({"Corvane", "4.1.0.2"});
        EXPECT_EQ(result.exitStatus, kFailed) << response.body.size();
        EXPECT_EQ(AfterBanner(result), "ERROR: Checking for update " + Url() + "\n");
        EXPECT_NE(result.err.find("larger than 32768 bytes"), std::string::npos) << result.err;
        EXPECT_EQ(ReadFile(LocalCopy()), Description("4.1.0.2"));
        EXPECT_EQ(dir.Entries(),
                  (std::vector<std::string>{"Corvane.xml", "Renewer.ini", "renewer"}));
    }
}

// Only web addresses are fetched: a file:// BaseURL (even one naming a named pipe, which
// would block the check) and a redirect to ftp:// are refused, and the refused service
// never sees a connection.
TEST_F(RenewerProgramTest, OtherSchemesAndRedirectsToThemAreRefused) {
    CLocalHttpServer other;
    ASSERT_NE(other.Port(), 0);
    const TempDir site;
    WriteFile(site.File("Corvane.xml"), Description("4.1.0.10"));
    ASSERT_EQ(::mkdir(site.File("pipe").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(site.File("pipe/Corvane.xml").c_str(), 0600), 0);
    const std::string ftp = "ftp://127.0.0.1:" + std::to_string(other.Port()) + "/Corvane.xml";
    server.Set("/moved/Corvane.xml", CLocalHttpServer::Redirect(ftp));
    const struct {
        std::string baseUrl;
        const char* reason;
    } cases[] = {
        {"file://" + site.Path() + "/", "only http:// and https:// addresses"},
        {"file://" + site.Path() + "/pipe/", "only http:// and https:// addresses"},
        {server.Origin() + "/moved/", "redirects to ftp://"},
    };
    for (const auto& c : cases) {
        MakeLocalCopyOld(Description("4.1.0.2"));
        WriteFile(folder + "/Renewer.ini", "[Corvane]\nBaseURL=" + c.baseUrl + "\n");
        const SProgramResult result = Run({"Corvane", "4.1.0.2", "-force"});
        EXPECT_EQ(result.exitStatus, kFailed) << c.baseUrl;
        // The message names the configured base plus "Corvane.xml", not the address a redirect led
        // to.
        EXPECT_EQ(AfterBanner(result), "ERROR: Checking for update " + c.baseUrl + "Corvane.xml\n");
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
        EXPECT_EQ(ReadFile(LocalCopy()), Description("4.1.0.2"));
    }
    // The redirect target was refused before any connection was made to it.
    EXPECT_EQ(other.Connections(), 0);
}

// Installed by the administrator, run by a user: the program's folder is not the user's to
// write, so the copy goes to the user's cache folder. As the administrator the test runs
// the program as the unprivileged "nobody" (whom no permission bits let in); otherwise as
// itself, in a folder it made read-only.
TEST_F(RenewerProgramTest, UserWhoCannotWriteTheProgramFolderKeepsTheCopyInTheCache) {
    constexpr uid_t kNobody = 65534;
    const bool administrator = ::geteuid() == 0;
    const TempDir cacheHome;
    // As the administrator the test owns the folder, so mode 0755 keeps nobody from writing. As an
    // ordinary user, 0555 removes the test's own write bit.
    ASSERT_EQ(::chmod(folder.c_str(), administrator ? 0755 : 0555), 0);
    if (administrator) {
        // The cache home must belong to nobody, or the program running as nobody could not create
        // its renewer folder there.
        ASSERT_EQ(::chmod(cacheHome.Path().c_str(), 0700), 0);
        ASSERT_EQ(::chown(cacheHome.Path().c_str(), kNobody, kNobody), 0);
    }
    const auto runAsUser = [&](const std::vector<std::string>& args) {
        // The environment is built by hand because this run goes through RunProgramAs rather than
        // the fixture's Run. XDG_CACHE_HOME directs the copy below cacheHome.
        std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "RENEWER_AUTOCLOSE_MS",
                                             "no_proxy=127.0.0.1", "NO_PROXY=127.0.0.1",
                                             "XDG_CACHE_HOME=" + cacheHome.Path()};
        SProgramResult result = administrator
                                    ? RunProgramAs(kNobody, kNobody, program, args, environment)
                                    : RunProgram(program, args, environment);
        EXPECT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        return result;
    };
    const std::string cachedCopy = cacheHome.Path() + "/renewer/Corvane.xml";

    const SProgramResult first = runAsUser({"Corvane", "4.1.0.2"});
    EXPECT_EQ(first.exitStatus, 1) << first.out << first.err;
    EXPECT_EQ(AfterBanner(first),
              "New update is available for Corvane!\nVersion 4.1.0.10 (installed: 4.1.0.2)\n");
    EXPECT_EQ(ReadFile(cachedCopy), Description("4.1.0.10"));
    // No Corvane.xml appears in the program folder.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"Renewer.ini", "renewer"}));

    // Read back from the cache: a description it cannot load is named there.
    server.Set("/updates/Corvane.xml", CLocalHttpServer::Ok("no xml here"));
    const SProgramResult broken = runAsUser({"Corvane", "4.1.0.2", "-force"});
    EXPECT_EQ(broken.exitStatus, kFailed);
    EXPECT_EQ(AfterBanner(broken), "ERROR: Failed to load " + cachedCopy + "\n");
    // The broken body was downloaded into the cache copy before loading failed, so it counts as
    // the second request.
    EXPECT_EQ(Downloads(), 2);
}

TEST_F(RenewerProgramTest, SecondRunOfTheDayUsesTheCopyUnlessForced) {
    server.Set("/updates/Corvane.xml", CLocalHttpServer::Ok(Description("4.1.0.2")));
    // This first run downloads and leaves today's copy.
    EXPECT_EQ(Run({"Corvane", "4.1.0.2"}).exitStatus, 0);
    EXPECT_EQ(Downloads(), 1);

    // The site has news, but today's copy still answers.
    server.Set("/updates/Corvane.xml", CLocalHttpServer::Ok(Description("4.1.0.10")));
    const SProgramResult cached = Run({"Corvane", "4.1.0.2"});
    struct stat info {};
    ASSERT_EQ(::stat(LocalCopy().c_str(), &info), 0);
    std::tm copyDay{};
    std::tm today{};
    const std::time_t now = std::time(nullptr);
    localtime_r(&info.st_mtime, &copyDay);
    localtime_r(&now, &today);
    // The copy counts as today's only on the same local calendar day. Comparing the tm_yday of the
    // copy's modification time with now detects a run that crossed midnight, whose outcome would
    // prove nothing.
    if (copyDay.tm_yday != today.tm_yday) {
        GTEST_SKIP() << "midnight passed between the runs";
    }
    EXPECT_EQ(cached.exitStatus, 0);
    EXPECT_EQ(AfterBanner(cached), "You are using the latest version of Corvane\n");
    EXPECT_EQ(Downloads(), 1);

    const SProgramResult forced = Run({"Corvane", "4.1.0.2", "-force"});
    EXPECT_EQ(forced.exitStatus, 1);
    // -force downloads despite today's copy and sees the newer version.
    EXPECT_EQ(Downloads(), 2);

    // A copy from an earlier day is downloaded again.
    MakeLocalCopyOld(Description("4.1.0.2"));
    EXPECT_EQ(Run({"Corvane", "4.1.0.2"}).exitStatus, 1);
    EXPECT_EQ(Downloads(), 3);
}

} // namespace
