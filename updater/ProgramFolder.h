#pragma once

#include <string>

namespace updater {

// The folder that holds the running program's file, where the update checker keeps its
// settings file and its copies of the description files.
class CProgramFolder {
public:
    // The absolute folder without a trailing '/', or empty when it cannot be found.
    static std::string Get();
    // The folder part of an absolute file path ("/a/b/c" -> "/a/b", "/c" -> "/").
    static std::string FolderOf(const std::string& filePath);
};

} // namespace updater
