#pragma once

#include "updater/UpdateRecord.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace updater {

// Reads the description file of the newest version: XML whose root element (any name)
// has the children name, version, date, url and description. Each value is the decoded
// text of the root's first child of that name.
class CUpdateDescription {
public:
    // Larger local files are not loaded.
    static constexpr std::size_t MAX_FILE_SIZE = 0x8000;

    // Nothing when the file cannot be opened, is not a regular file, is larger than
    // MAX_FILE_SIZE or cannot be parsed. Never blocks on a named pipe.
    static std::optional<CUpdateRecord> Load(const std::string& path);
    // The same for text in memory; a NUL byte ends the text.
    static std::optional<CUpdateRecord> FromText(std::string_view text);
};

} // namespace updater
