/*
 * Works out where the settings file and the base folder live. InputsOfProcess() gathers the
 * current directory, the program's folder, the home folder and the XDG variables. Decide() chooses
 * Portable, User or Current mode from these through an injected existence check, so tests need no
 * real files. CreateFolders() then makes the folders that User mode needs, and FindProgramFile()
 * uses the same inputs to locate files shipped beside the program.
 */
#include "monitor/SettingsLocation.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

std::string Join(const std::string& folder, const std::string& name) {
    // An empty folder yields the bare name, and a trailing '/' is not doubled.
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// XDG values count only when absolute; otherwise the fallback under the home folder.
std::string XdgFolder(const std::string& value, const std::string& home, const char* fallback) {
    if (!value.empty() && value.front() == '/')
        return value;
    // Returns empty when neither the value nor the home folder is absolute, which keeps Decide()
    // out of User mode.
    if (home.empty() || home.front() != '/')
        return std::string();
    return Join(home, fallback);
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeOfProcess() {
    std::string home = Environment("HOME");
    if (!home.empty())
        return home;
    // getpwuid_r with a buffer of our own: getpwuid's static result is not thread-safe.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no limit, in which case 16384 bytes are used.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // No entry, an error or a null pw_dir leaves the empty HOME value, which then counts as no
    // home folder.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_dir)
        home = result->pw_dir;
    return home;
}

bool ExistsOnDisk(const std::string& path) {
    std::error_code ec;
    // The error_code overload turns a failed check into false instead of an exception.
    return std::filesystem::exists(path, ec);
}

bool MakeFolder(const std::string& folder, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        return true;
    // Each new level gets mode 0700: settings and logs are the user's own business.
    std::filesystem::path made;
    // Walks the path one component at a time from its root: for /a/b/c it tries /, /a, /a/b and
    // /a/b/c and makes each missing level.
    for (const auto& part : std::filesystem::path(folder)) {
        made /= part;
        if (std::filesystem::is_directory(made, ec))
            continue;
        // EEXIST is let through because the level may have appeared since the check, or may be a
        // file. The check after the loop tells these cases apart.
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "Cannot create the folder " + made.string() + ": " +
                    std::error_code(errno, std::generic_category()).message();
            return false;
        }
    }
    // Catches a last level that exists but is not a folder, where mkdir reported EEXIST.
    if (!std::filesystem::is_directory(folder, ec)) {
        error = "Cannot create the folder " + folder + ": a file of that name is in the way";
        return false;
    }
    return true;
}

} // namespace

CSettingsLocation::CSettingsLocation(EMode mode, std::string iniPath, std::string baseFolder)
    : m_mode(mode), m_iniPath(std::move(iniPath)), m_baseFolder(std::move(baseFolder)) {}

CSettingsLocation CSettingsLocation::Decide(const SInputs& inputs, const ExistsCheck& exists) {
    const std::string current = inputs.currentFolder.empty() ? "." : inputs.currentFolder;
    const std::string portableIni = Join(current, SETTINGS_FILE);
    // This check runs first, so a Corvane.ini in the current directory wins even for an installed
    // program.
    if (exists(portableIni))
        return CSettingsLocation(EMode::Portable, portableIni, current);
    const bool installed =
        !inputs.programFolder.empty() && exists(Join(inputs.programFolder, INSTALLED_MARKER));
    const std::string config = XdgFolder(inputs.xdgConfigHome, inputs.home, ".config");
    const std::string data = XdgFolder(inputs.xdgDataHome, inputs.home, ".local/share");
    // With HOME /h and no XDG values, this gives /h/.config/corvane/Corvane.ini and the base
    // folder /h/.local/share/corvane.
    if (installed && !config.empty() && !data.empty()) {
        return CSettingsLocation(EMode::User, Join(Join(config, FOLDER_NAME), SETTINGS_FILE),
                                 Join(data, FOLDER_NAME));
    }
    // Uses the same paths as Portable mode while that file does not exist.
    return CSettingsLocation(EMode::Current, portableIni, current);
}

CSettingsLocation::SInputs CSettingsLocation::InputsOfProcess() {
    SInputs inputs;
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    // A failed current_path gives "." so that Decide() still has a folder.
    inputs.currentFolder = ec ? std::string(".") : cwd.string();
    // /proc/self/exe names the running program file. When it cannot be read, programFolder stays
    // empty and the program never counts as installed.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.is_absolute())
        inputs.programFolder = exe.parent_path().string();
    inputs.home = HomeOfProcess();
    inputs.xdgConfigHome = Environment("XDG_CONFIG_HOME");
    inputs.xdgDataHome = Environment("XDG_DATA_HOME");
    return inputs;
}

CSettingsLocation CSettingsLocation::OfProcess() {
    return Decide(InputsOfProcess(), &ExistsOnDisk);
}

bool CSettingsLocation::CreateFolders(std::string& error) const {
    if (m_mode != EMode::User)
        return true;
    const std::string configFolder = std::filesystem::path(m_iniPath).parent_path().string();
    // The && stops at the first failure. The log folder is not attempted when the settings folder
    // could not be made, and error keeps that first reason.
    return MakeFolder(configFolder, error) &&
           MakeFolder(Join(m_baseFolder, LOG_FOLDER_NAME), error);
}

std::string CSettingsLocation::FindProgramFile(const std::string& name, const SInputs& inputs,
                                               const ExistsCheck& exists) {
    if (name.empty() || name.front() == '/')
        return name;
    const std::string current = inputs.currentFolder.empty() ? "." : inputs.currentFolder;
    // A name found in the current directory is returned unchanged and still relative, so it
    // resolves against the current directory.
    if (exists(Join(current, name)))
        return name;
    if (!inputs.programFolder.empty()) {
        const std::string beside = Join(inputs.programFolder, name);
        if (exists(beside))
            return beside;
    }
    return name;
}

std::string CSettingsLocation::FindProgramFile(const std::string& name) {
    return FindProgramFile(name, InputsOfProcess(), &ExistsOnDisk);
}
