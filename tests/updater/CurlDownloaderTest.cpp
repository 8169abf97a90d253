#include "updater/CurlDownloader.h"

#include "LocalHttpServer.h"

#include "../monitor/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using monitor_test::ReadFile;
using monitor_test::TempDir;
using monitor_test::WriteFile;
using updater::CCurlDownloader;
using updater_test::CLocalHttpServer;

namespace {

class CurlDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(server.Port(), 0);
        // A proxy configured on the test machine must not stand between us and the server.
        ::setenv("no_proxy", "127.0.0.1", 1);
        ::setenv("NO_PROXY", "127.0.0.1", 1);
        WriteFile(Target(), "old copy");
    }
    std::string Url(const std::string& path) const { return server.Origin() + path; }
    std::string Target() const { return dir.File("Corvane.xml"); }
    // The folder holds the target only: no temporary file was left behind.
    void ExpectOnlyTarget() const {
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Corvane.xml"});
    }

    TempDir dir;
    CLocalHttpServer server;
    CCurlDownloader downloader;
    std::string error;
};

TEST_F(CurlDownloaderTest, CompleteBodyReplacesTheCopy) {
    const std::string body = "<update>" + std::string(40000, 'x') + "</update>";
    server.Set("/Corvane.xml", CLocalHttpServer::Ok(body));
    EXPECT_TRUE(downloader.Download(Url("/Corvane.xml"), Target(), error)) << error;
    EXPECT_EQ(ReadFile(Target()), body);
    ExpectOnlyTarget();
}

TEST_F(CurlDownloaderTest, RedirectsAreFollowed) {
    server.Set("/old/Corvane.xml", CLocalHttpServer::Redirect("/new/Corvane.xml"));
    server.Set("/new/Corvane.xml", CLocalHttpServer::Ok("<update/>"));
    EXPECT_TRUE(downloader.Download(Url("/old/Corvane.xml"), Target(), error)) << error;
    EXPECT_EQ(ReadFile(Target()), "<update/>");
}

TEST_F(CurlDownloaderTest, FailuresLeaveTheCopyUntouched) {
    server.Set("/cut.xml", CLocalHttpServer::Cut(std::string(20000, 'y')));
    server.Set("/error.xml", CLocalHttpServer::Status(500, "<update>server error page</update>"));
    server.Set("/loop.xml", CLocalHttpServer::Redirect("/loop.xml"));
    const struct {
        const char* path;
        const char* why;
    } cases[] = {
        {"/missing.xml", "404"},
        {"/error.xml", "500"},
        {"/cut.xml", ""},
        {"/loop.xml", ""},
    };
    for (const auto& c : cases) {
        error.clear();
        EXPECT_FALSE(downloader.Download(Url(c.path), Target(), error)) << c.path;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(ReadFile(Target()), "old copy") << c.path;
        ExpectOnlyTarget();
    }
    EXPECT_EQ(server.Requests("/loop.xml"), CCurlDownloader::MAX_REDIRECTS + 1);
}

TEST_F(CurlDownloaderTest, ServerThatIsDownFails) {
    const std::string url = Url("/Corvane.xml");
    server.Stop();
    EXPECT_FALSE(downloader.Download(url, Target(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(Target()), "old copy");
    ExpectOnlyTarget();
}

TEST_F(CurlDownloaderTest, ServerThatNeverAnswersTimesOut) {
    server.Set("/Corvane.xml", CLocalHttpServer::Silent());
    CCurlDownloader impatient(std::chrono::seconds(5), std::chrono::milliseconds(500));
    EXPECT_FALSE(impatient.Download(Url("/Corvane.xml"), Target(), error));
    EXPECT_EQ(ReadFile(Target()), "old copy");
    ExpectOnlyTarget();
}

TEST_F(CurlDownloaderTest, FolderThatCannotBeWrittenFails) {
    EXPECT_FALSE(downloader.Download(Url("/Corvane.xml"), dir.File("no/such/folder.xml"), error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

} // namespace
