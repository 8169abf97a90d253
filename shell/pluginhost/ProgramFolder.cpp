/*
 * Finds the running program's folder from the /proc/self/exe link. Any error or a relative target
 * gives an empty string.
 */
#include "shell/pluginhost/ProgramFolder.h"

#include <filesystem>
#include <system_error>

std::string CProgramFolder::Get() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.is_absolute())
        return std::string();
    return exe.parent_path().string();
}
