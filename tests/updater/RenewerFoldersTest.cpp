/*
 * Checks how CRenewerFolders decides where downloaded descriptions go. UserCacheFolderFor turns an
 * XDG_CACHE_HOME and HOME pair into a cache path. CopyFolder returns the program folder when the
 * injected writability test accepts it; otherwise it creates and returns the cache folder, or
 * fills its error argument and returns an empty string when neither works. IsWritable is checked
 * here against real permissions.
 */
#include "updater/RenewerFolders.h"

#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using monitor_test::AsOrdinaryUser;
using monitor_test::GiveToOrdinaryUser;
using monitor_test::TempDir;
using monitor_test::WriteFile;
using updater::CRenewerFolders;

namespace {

TEST(RenewerFoldersTest, UserCacheFolderFollowsXdg) {
    const struct {
        const char* xdgCacheHome;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/var/cache/alice", "/home/alice", "/var/cache/alice/renewer"},
        {"/var/cache/alice/", "/home/alice", "/var/cache/alice/renewer"},
        {nullptr, "/home/alice", "/home/alice/.cache/renewer"},
        {"", "/home/alice/", "/home/alice/.cache/renewer"},
        // Relative values are not valid and count as unset.
        {"cache", "/home/alice", "/home/alice/.cache/renewer"},
        {nullptr, "alice", ""},
        {nullptr, nullptr, ""},
        {nullptr, "/", "/.cache/renewer"},
    };
    // Each row gives XDG_CACHE_HOME, HOME and the expected folder, with nullptr meaning unset. A
    // trailing slash is dropped, so "/home/alice/" still gives "/home/alice/.cache/renewer". A
    // relative HOME leaves no folder at all, and HOME "/" gives "/.cache/renewer" with a single
    // slash.
    for (const auto& c : cases) {
        EXPECT_EQ(CRenewerFolders::UserCacheFolderFor(c.xdgCacheHome, c.home), c.folder)
            << (c.xdgCacheHome ? c.xdgCacheHome : "(unset)") << " "
            << (c.home ? c.home : "(unset)");
    }
}

TEST(RenewerFoldersTest, CopiesStayInTheProgramFolderWhileItIsWritable) {
    const TempDir program;
    const TempDir home;
    // The writability test accepts every folder, so the program folder wins and nothing is created
    // under home.
    const CRenewerFolders folders(program.Path(), home.File("cache/renewer"),
                                  [](const std::string&) { return true; });
    std::string error;
    EXPECT_EQ(folders.CopyFolder(error), program.Path());
    EXPECT_TRUE(home.Entries().empty());
}

TEST(RenewerFoldersTest, UnwritableProgramFolderSendsTheCopiesToAPrivateCache) {
    const TempDir program;
    const TempDir home;
    const std::string cache = home.File(".cache/renewer");
    const CRenewerFolders folders(program.Path(), cache, [](const std::string&) { return false; });
    std::string error;
    EXPECT_EQ(folders.CopyFolder(error), cache) << error;
    // Both the parent .cache and the renewer folder below it are created, each with mode 0700 so
    // only the user can list or write them.
    for (const std::string& created : {home.File(".cache"), cache}) {
        struct stat info {};
        ASSERT_EQ(::stat(created.c_str(), &info), 0) << created;
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0700u) << created;
    }
    // An existing cache folder is taken as it is.
    EXPECT_EQ(folders.CopyFolder(error), cache) << error;
}

TEST(RenewerFoldersTest, NoUsableFolderIsAClearError) {
    const TempDir program;
    const TempDir home;
    // A regular file named blocked makes both a path under it and the path itself unusable as a
    // cache folder.
    WriteFile(home.File("blocked"), "a file where the cache folder should be");
    const struct {
        std::string cache;
        const char* says;
    } cases[] = {
        {"", "Set HOME or XDG_CACHE_HOME"},
        {home.File("blocked/renewer"), "cannot create"},
        {home.File("blocked"), "a file of that name is in the way"},
    };
    for (const auto& c : cases) {
        const CRenewerFolders folders(program.Path(), c.cache,
                                      [](const std::string&) { return false; });
        std::string error;
        EXPECT_EQ(folders.CopyFolder(error), "") << c.cache;
        // Every failure first names the program folder as not writable, then adds the reason the
        // cache folder failed.
        EXPECT_NE(error.find(program.Path() + " is not writable"), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(RenewerFoldersTest, WritableMeansAFolderTheUserMayWriteIn) {
    const TempDir dir;
    WriteFile(dir.File("file"), "x");
    EXPECT_TRUE(CRenewerFolders::IsWritable(dir.Path()));
    EXPECT_FALSE(CRenewerFolders::IsWritable(dir.File("missing")));
    EXPECT_FALSE(CRenewerFolders::IsWritable(dir.File("file")));
    EXPECT_FALSE(CRenewerFolders::IsWritable(""));
    // The user's own folder, then read-only (permission bits do not bind the administrator).
    ASSERT_TRUE(GiveToOrdinaryUser(dir.Path()));
    EXPECT_TRUE(AsOrdinaryUser([&] { return CRenewerFolders::IsWritable(dir.Path()); }));
    // With the owner's write bit gone, the same folder must now be refused for that user.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0500), 0);
    EXPECT_TRUE(AsOrdinaryUser([&] { return !CRenewerFolders::IsWritable(dir.Path()); }));
}

} // namespace
