/*
 * Chooses the folder that keeps the local copies of the description files. The program folder is
 * used while the injected writability check accepts it; otherwise the user's cache folder is used,
 * and it is created on demand. The cache path comes from XDG_CACHE_HOME or HOME, and HOME falls
 * back to the password database. The constructor only stores its values. Each CopyFolder call asks
 * the check again and touches the file system only through stat, access and mkdir.
 */
#include "updater/RenewerFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {

namespace {

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// Strips trailing slashes but keeps a lone root: "/home/u//" becomes "/home/u", and "/" stays "/".
std::string WithoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The buffer is sized by sysconf, or 16384 bytes when the system gives no hint (-1). The result is
// empty when the lookup fails, finds no entry or finds no home folder.
std::string HomeFromPasswordDatabase() {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr) {
        return std::string();
    }
    return found->pw_dir;
}

} // namespace

CRenewerFolders::CRenewerFolders(std::string programFolder, std::string userCacheFolder,
                                 WritableCheck isWritable)
    : m_programFolder(std::move(programFolder)), m_userCacheFolder(std::move(userCacheFolder)),
      m_isWritable(std::move(isWritable)) {}

std::string CRenewerFolders::CopyFolder(std::string& error) const {
    if (!m_programFolder.empty() && m_isWritable(m_programFolder)) {
        return m_programFolder;
    }
    // Built first so that both error messages can say why the program folder was refused.
    const std::string unwritable =
        m_programFolder.empty()
            ? std::string("the program's folder is unknown")
            : "the program's folder " + m_programFolder + " is not writable for this user";
    if (m_userCacheFolder.empty()) {
        error = "no folder can keep the description: " + unwritable +
                " and no cache folder is known. Set HOME or XDG_CACHE_HOME.";
        return std::string();
    }
    std::string reason;
    // Runs on every call that reaches it; an existing cache folder passes, so repeated calls are
    // harmless.
    if (!CreateFolder(m_userCacheFolder, reason)) {
        error = "no folder can keep the description: " + unwritable + ", and " + reason +
                ". Check the permissions of the cache folder.";
        return std::string();
    }
    // Trailing slashes are removed so that callers can append "/<name>" directly.
    return WithoutTrailingSlash(m_userCacheFolder);
}

std::string CRenewerFolders::UserCacheFolderFor(const char* xdgCacheHome, const char* home) {
    // Relative values are invalid for XDG and are ignored like unset ones.
    if (IsAbsolute(xdgCacheHome)) {
        // For example, "/tmp/c/" gives "/tmp/c/renewer".
        return WithoutTrailingSlash(xdgCacheHome) + "/" + CACHE_FOLDER_NAME;
    }
    if (IsAbsolute(home)) {
        const std::string base = WithoutTrailingSlash(home);
        // A home of "/" would otherwise give "//.cache/renewer"; the empty base yields
        // "/.cache/renewer".
        return (base == "/" ? std::string() : base) + "/.cache/" + CACHE_FOLDER_NAME;
    }
    return std::string();
}

std::string CRenewerFolders::UserCacheFolderOfProcess() {
    const char* home = std::getenv("HOME");
    // The database is read only when HOME is unset or relative. If it also yields nothing, the
    // original HOME value is passed on, and UserCacheFolderFor then ignores it.
    const std::string fallbackHome = IsAbsolute(home) ? std::string() : HomeFromPasswordDatabase();
    return UserCacheFolderFor(std::getenv("XDG_CACHE_HOME"),
                              fallbackHome.empty() ? home : fallbackHome.c_str());
}

bool CRenewerFolders::IsWritable(const std::string& folder) {
    // X_OK is required besides W_OK because creating or replacing entries in a folder also needs
    // search permission on it.
    return !folder.empty() && IsFolder(folder) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool CRenewerFolders::CreateFolder(const std::string& folder, std::string& error) {
    if (folder.empty() || folder[0] != '/') {
        error = "the cache folder \"" + folder + "\" is no absolute path";
        return false;
    }
    // Every missing step from the root down, each private to the user as XDG asks.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string step = folder.substr(0, slash);
        // EEXIST is accepted so that existing parents such as the home folder pass. An existing
        // file of that name also passes here, and the check after the loop catches it.
        if (!step.empty() && step.back() != '/' && ::mkdir(step.c_str(), 0700) != 0 &&
            errno != EEXIST) {
            error = "cannot create " + step + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    // Catches a file standing at the last step, since mkdir reported it only as EEXIST.
    if (!IsFolder(folder)) {
        error = "cannot create " + folder + ": a file of that name is in the way";
        return false;
    }
    return true;
}

} // namespace updater
