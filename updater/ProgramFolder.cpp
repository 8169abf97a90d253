/*
 * Finds the running program's folder through the /proc/self/exe link, or empty on failure;
 * FolderOf cuts at the last '/', so "/opt/tool/renewer" gives "/opt/tool" and "renewer" gives
 * empty.
 */
#include "updater/ProgramFolder.h"

#include <filesystem>
#include <system_error>

namespace updater {

std::string CProgramFolder::Get() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.is_absolute()) {
        return std::string();
    }
    return FolderOf(exe.string());
}

std::string CProgramFolder::FolderOf(const std::string& filePath) {
    const std::size_t slash = filePath.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    if (slash == 0) {
        return "/";
    }
    return filePath.substr(0, slash);
}

} // namespace updater
