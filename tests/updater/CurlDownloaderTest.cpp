/*
 * Tests CCurlDownloader against a CLocalHttpServer serving canned responses, with the download
 * target in a temporary folder. SetUp seeds the target with "old copy". A success must replace it
 * and a failure must leave it unchanged, and in both cases no temporary file may remain. The cases
 * cover the size limit with and without a Content-Length header, refusing other URL schemes
 * directly and through redirects, following redirects, HTTP errors, truncated bodies, redirect
 * loops, a stopped server, a silent server and an unwritable folder.
 */
#include "updater/CurlDownloader.h"

#include "LocalHttpServer.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>

using monitor_test::ReadFile;
using monitor_test::TempDir;
using monitor_test::WriteFile;
using updater::CCurlDownloader;
using updater_test::CLocalHttpServer;

namespace {

class CurlDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 means the server could not listen; failing in SetUp skips the test body.
        ASSERT_NE(server.Port(), 0);
        // A proxy configured on the test machine must not stand between us and the server.
        ::setenv("no_proxy", "127.0.0.1", 1);
        ::setenv("NO_PROXY", "127.0.0.1", 1);
        // Gives every test an old copy whose survival shows that a failed download did not touch
        // the target.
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
    // 20017 bytes in all, well under the 32768-byte limit.
    const std::string body = "<update>" + std::string(20000, 'x') + "</update>";
    server.Set("/Corvane.xml", CLocalHttpServer::Ok(body));
    EXPECT_TRUE(downloader.Download(Url("/Corvane.xml"), Target(), error)) << error;
    EXPECT_EQ(ReadFile(Target()), body);
    ExpectOnlyTarget();
}

// A body is kept up to the largest description that can be loaded; one byte more, or a
// huge body, is stopped, whether the server announces its length or not.
TEST_F(CurlDownloaderTest, BodyPastTheSizeLimitIsStopped) {
    constexpr std::size_t limit = CCurlDownloader::DEFAULT_MAX_BYTES;
    // The boundary rows below and the "larger than 32768 bytes" message depend on this value.
    ASSERT_EQ(limit, 32768u);
    // announced chooses whether the server sends Content-Length; kept is whether the body may
    // replace the copy.
    const struct {
        std::size_t size;
        bool announced;
        bool kept;
    } cases[] = {
        {limit, true, true},       {limit, false, true},       {limit + 1, true, false},
        {limit + 1, false, false}, {1024 * 1024, true, false}, {1024 * 1024, false, false},
    };
    for (const auto& c : cases) {
        const std::string body(c.size, 'z');
        server.Set("/Corvane.xml",
                   c.announced ? CLocalHttpServer::Ok(body) : CLocalHttpServer::Unannounced(body));
        // A kept row has just replaced the target, so each row reseeds it before downloading.
        WriteFile(Target(), "old copy");
        error.clear();
        const bool done = downloader.Download(Url("/Corvane.xml"), Target(), error);
        const std::string what = std::to_string(c.size) + (c.announced ? " announced" : "");
        EXPECT_EQ(done, c.kept) << what << ": " << error;
        EXPECT_EQ(ReadFile(Target()), c.kept ? body : "old copy") << what;
        if (!c.kept) {
            EXPECT_NE(error.find("larger than 32768 bytes"), std::string::npos) << error;
        }
        ExpectOnlyTarget();
    }
}

// Nothing but web addresses is read: no local file (not even a named pipe, which would
// block), and no other network service, which must not even see a connection.
TEST_F(CurlDownloaderTest, OtherSchemesAreRefused) {
    // The second server stands in for any other service; its connection count proves the
    // downloader refused each address before connecting.
    CLocalHttpServer other;
    ASSERT_NE(other.Port(), 0);
    // A schemeless suffix; each URL below puts a scheme name in front of it.
    const std::string elsewhere = "://127.0.0.1:" + std::to_string(other.Port()) + "/Corvane.xml";
    WriteFile(dir.File("site.xml"), "<update><version>9.9.9.9</version></update>");
    // A FIFO with no writer would block any reader, so reaching it would hang the test.
    ASSERT_EQ(::mkfifo(dir.File("pipe.xml").c_str(), 0600), 0);
    // Short timeouts: a service that is reached must not hold the test for long.
    CCurlDownloader quick(std::chrono::seconds(2), std::chrono::seconds(3));
    // "FTPS" in capitals checks that the scheme check does not depend on letter case.
    for (const std::string& url :
         {"file://" + dir.File("site.xml"), "file://" + dir.File("pipe.xml"), "ftp" + elsewhere,
          "FTPS" + elsewhere, "dict" + elsewhere, "gopher" + elsewhere, "telnet" + elsewhere}) {
        error.clear();
        EXPECT_FALSE(quick.Download(url, Target(), error)) << url;
        EXPECT_NE(error.find("only http:// and https:// addresses"), std::string::npos) << error;
        EXPECT_EQ(ReadFile(Target()), "old copy") << url;
    }
    EXPECT_EQ(other.Connections(), 0);
    // Only the files the test made are left, so neither the pipe nor site.xml was read into a new
    // file or removed.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"Corvane.xml", "pipe.xml", "site.xml"}));
}

TEST_F(CurlDownloaderTest, RedirectsToOtherSchemesAreNotFollowed) {
    CLocalHttpServer other;
    ASSERT_NE(other.Port(), 0);
    const std::string elsewhere = "://127.0.0.1:" + std::to_string(other.Port()) + "/Corvane.xml";
    WriteFile(dir.File("site.xml"), "<update><version>9.9.9.9</version></update>");
    CCurlDownloader quick(std::chrono::seconds(2), std::chrono::seconds(3));
    for (const std::string& location :
         {"ftp" + elsewhere, "ftps" + elsewhere, "file://" + dir.File("site.xml")}) {
        // Each loop replaces the response at the same path, so each download meets one redirect
        // target.
        server.Set("/Corvane.xml", CLocalHttpServer::Redirect(location));
        error.clear();
        EXPECT_FALSE(quick.Download(Url("/Corvane.xml"), Target(), error)) << location;
        // The message must name the refused Location exactly as the server sent it.
        EXPECT_NE(error.find("redirects to " + location), std::string::npos) << error;
        EXPECT_EQ(ReadFile(Target()), "old copy") << location;
    }
    EXPECT_EQ(other.Connections(), 0);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"Corvane.xml", "site.xml"}));
}

TEST_F(CurlDownloaderTest, RedirectsAreFollowed) {
    // A relative Location is resolved against the original origin, so the second request reaches
    // the same server.
    server.Set("/old/Corvane.xml", CLocalHttpServer::Redirect("/new/Corvane.xml"));
    server.Set("/new/Corvane.xml", CLocalHttpServer::Ok("<update/>"));
    EXPECT_TRUE(downloader.Download(Url("/old/Corvane.xml"), Target(), error)) << error;
    EXPECT_EQ(ReadFile(Target()), "<update/>");
}

TEST_F(CurlDownloaderTest, FailuresLeaveTheCopyUntouched) {
    // Cut announces 20000 bytes but sends only 10000 before closing.
    server.Set("/cut.xml", CLocalHttpServer::Cut(std::string(20000, 'y')));
    server.Set("/error.xml", CLocalHttpServer::Status(500, "<update>server error page</update>"));
    // The path redirects to itself, so only the redirect limit ends the chain.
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
    // The first request plus one per followed redirect: after MAX_REDIRECTS hops the downloader
    // stops without another request.
    EXPECT_EQ(server.Requests("/loop.xml"), CCurlDownloader::MAX_REDIRECTS + 1);
}

TEST_F(CurlDownloaderTest, ServerThatIsDownFails) {
    const std::string url = Url("/Corvane.xml");
    // The URL is built first because Origin uses the port, which is refused once Stop closes the
    // socket.
    server.Stop();
    EXPECT_FALSE(downloader.Download(url, Target(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(Target()), "old copy");
    ExpectOnlyTarget();
}

TEST_F(CurlDownloaderTest, ServerThatNeverAnswersTimesOut) {
    server.Set("/Corvane.xml", CLocalHttpServer::Silent());
    // Silent holds the connection for up to 60 seconds, so only the 500 ms duration can end this
    // download quickly.
    CCurlDownloader impatient(std::chrono::seconds(5), std::chrono::milliseconds(500));
    EXPECT_FALSE(impatient.Download(Url("/Corvane.xml"), Target(), error));
    EXPECT_EQ(ReadFile(Target()), "old copy");
    ExpectOnlyTarget();
}

TEST_F(CurlDownloaderTest, FolderThatCannotBeWrittenFails) {
    // The missing folders are not created, and the failure is reported as "cannot create".
    EXPECT_FALSE(downloader.Download(Url("/Corvane.xml"), dir.File("no/such/folder.xml"), error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

} // namespace
