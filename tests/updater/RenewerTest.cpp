#include "updater/Renewer.h"

#include "updater/UpdateMessages.h"

#include "../monitor/TempDir.h"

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
using updater::CUpdateMessages;
using updater::CUpdateRecord;

namespace {

// Writes a canned body to the target, or fails without touching it.
class CFakeDownloader : public updater::IDownloader {
public:
    bool Download(const std::string& url, const std::string& path, std::string& error) override {
        urls.push_back(url);
        if (!body) {
            error = "connection refused";
            return false;
        }
        WriteFile(path, *body);
        return true;
    }
    std::optional<std::string> body;
    std::vector<std::string> urls;
};

class CFakeUi : public updater::IUpdateUi {
public:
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
        out.str("");
        diagnostics.str("");
        CRenewer renewer(downloader, ui, out, diagnostics, dir.Path(), [this] { return now; });
        return renewer.Run(args);
    }
    std::string Banner() const { return CUpdateMessages::Banner(); }
    std::string LocalCopy() const { return dir.File("Corvane.xml"); }

    TempDir dir;
    CFakeDownloader downloader;
    CFakeUi ui;
    std::ostringstream out;
    std::ostringstream diagnostics;
    std::time_t now = std::time(nullptr);
};

TEST_F(RenewerTest, ConsoleReportsNewerEqualAndOlderVersions) {
    const struct {
        const char* released;
        int exitCode;
        const char* line;
    } cases[] = {
        {"4.1.0.10", CRenewer::EXIT_NEWER, "New update is available for Corvane Suite!\n"},
        {"4.1.0.2", CRenewer::EXIT_LATEST, "You are using the latest version of Corvane Suite\n"},
        {"4.1", CRenewer::EXIT_LATEST, "You are using the latest version of Corvane Suite\n"},
    };
    for (const auto& c : cases) {
        downloader.body = Description(c.released);
        EXPECT_EQ(Run({"Corvane", "4.1.0.2", "-force"}), c.exitCode) << c.released;
        EXPECT_EQ(out.str(), Banner() + c.line);
    }
    EXPECT_EQ(downloader.urls.back(), "http://updates.invalid/corvane/Corvane.xml");
    EXPECT_EQ(ui.starts, 0);
}

TEST_F(RenewerTest, GuiModeReportsThroughTheWindowsOnly) {
    downloader.body = Description("4.1.0.10");
    EXPECT_EQ(Run({"Corvane", "4.1.0.2", "-GUI", "-force"}), CRenewer::EXIT_NEWER);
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
    EXPECT_TRUE(downloader.urls.empty());
    // The console check needs no framework.
    EXPECT_EQ(Run({"Corvane", "4.1.0.2"}), CRenewer::EXIT_NEWER);
    EXPECT_EQ(ui.starts, 1);
}

TEST_F(RenewerTest, UsageErrorsTouchNothing) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"Corvane"},
          std::vector<std::string>{"Corvane", "4.1.0.2", "-gui", "-force", "extra"},
          std::vector<std::string>{"../Corvane", "4.1.0.2"}}) {
        EXPECT_EQ(Run(args), CRenewer::EXIT_FAILED);
        EXPECT_EQ(out.str(), CUpdateMessages::Usage());
    }
    EXPECT_TRUE(downloader.urls.empty());
    EXPECT_EQ(ui.starts, 0);
}

TEST_F(RenewerTest, MissingBaseUrlNamesTheApplication) {
    downloader.body = Description("9.0.0.0");
    EXPECT_EQ(Run({"Readout", "1.0.0.0"}), CRenewer::EXIT_FAILED);
    EXPECT_EQ(out.str(), "ERROR: BaseURL for Readout not found in Renewer.ini\n");

    WriteFile(dir.File("Renewer.ini"), "[Corvane]\nBaseURL=\n");
    EXPECT_EQ(Run({"Corvane", "1.0.0.0"}), CRenewer::EXIT_FAILED);
    EXPECT_EQ(out.str(), "ERROR: BaseURL for Corvane not found in Renewer.ini\n");
    EXPECT_TRUE(downloader.urls.empty());
}

TEST_F(RenewerTest, UnknownProgramFolderReadsNoSettings) {
    downloader.body = Description("9.0.0.0");
    CRenewer renewer(downloader, ui, out, diagnostics, "", [this] { return now; });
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
    const timespec old[2] = {{now - 3 * 24 * 3600, 0}, {now - 3 * 24 * 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, LocalCopy().c_str(), old, 0), 0);

    EXPECT_EQ(Run({"Corvane", "1.0.0.0"}), CRenewer::EXIT_FAILED);
    EXPECT_EQ(out.str(),
              Banner() + "ERROR: Checking for update http://updates.invalid/corvane/Corvane.xml\n");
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

    EXPECT_EQ(Run({"Corvane", "4.1.0.2", "-FORCE"}), CRenewer::EXIT_NEWER);
    EXPECT_EQ(downloader.urls.size(), 2u);

    // The next day downloads again.
    downloader.body = Description("4.1.0.11");
    now += 24 * 3600;
    EXPECT_EQ(Run({"Corvane", "4.1.0.2"}), CRenewer::EXIT_NEWER);
    EXPECT_EQ(downloader.urls.size(), 3u);
    EXPECT_EQ(ReadFile(LocalCopy()), Description("4.1.0.11"));
}

TEST_F(RenewerTest, DescriptionWithoutVersionMeansNoUpdate) {
    downloader.body = "<update><name>Corvane</name></update>";
    EXPECT_EQ(Run({"Corvane", "0.0.0.1"}), CRenewer::EXIT_LATEST);
    EXPECT_EQ(out.str(), Banner() + "You are using the latest version of Corvane\n");
}

} // namespace
