#pragma once

#include <functional>
#include <string>

namespace updater {

// The folders of the update checker. Its settings file lies in the program's folder; so do
// the local copies of the description files while the running user may write there. A
// program installed by the administrator and run by a user cannot, so its copies go to the
// user's cache folder instead ($XDG_CACHE_HOME/renewer, or ~/.cache/renewer).
//
// The copies are read from where they are written: the program folder while it is
// writable (an older copy in the cache is then ignored), else the cache folder (a copy in
// the read-only program folder is then ignored, so that a stale one never hides the
// user's fresh download).
//
// A plain value; its calls touch the file system only as stated.
class CRenewerFolders {
public:
    // Whether the running user may create and replace files in a folder.
    using WritableCheck = std::function<bool(const std::string& folder)>;

    static constexpr const char* CACHE_FOLDER_NAME = "renewer";

    // `programFolder` holds the settings; empty means unknown. `userCacheFolder` takes the
    // copies when the program folder is not writable; empty means there is none.
    CRenewerFolders(std::string programFolder, std::string userCacheFolder,
                    WritableCheck isWritable = &IsWritable);

    const std::string& ProgramFolder() const { return m_programFolder; }
    const std::string& UserCacheFolder() const { return m_userCacheFolder; }

    // The folder for the local copies, without a trailing '/'; the cache folder is created
    // (mode 0700, with missing parents) when it is needed and missing. Empty with a reason
    // for the user in `error` when no folder can take them.
    std::string CopyFolder(std::string& error) const;

    // The user's cache folder of the program for these environment values (either may be
    // null): $XDG_CACHE_HOME/renewer when that is an absolute path, else
    // $HOME/.cache/renewer when the home is one; empty when neither is.
    static std::string UserCacheFolderFor(const char* xdgCacheHome, const char* home);
    // The same for this process; the home falls back to the user's entry in the password
    // database when HOME is not set.
    static std::string UserCacheFolderOfProcess();
    // access(2) for writing and entering with the real user: false for a missing folder, a
    // file, a read-only file system or missing permissions (the administrator passes the
    // permission bits).
    static bool IsWritable(const std::string& folder);
    // Creates `folder` and its missing parents with mode 0700. True when it is a folder
    // afterwards; else false with the reason in `error`.
    static bool CreateFolder(const std::string& folder, std::string& error);

private:
    std::string m_programFolder;
    std::string m_userCacheFolder;
    WritableCheck m_isWritable;
};

} // namespace updater
