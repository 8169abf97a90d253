#pragma once
// Files the logger tests write and read: log files read whole, and filter files.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testutil {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A filter file that blocks one sender ID (column 2 of the first line).
inline std::string BlockingFilter(const std::string& id) {
    std::string text = "<<CorvaneFilter>> block ";
    for (int line = 0; line < 100; ++line)
        text += line == 0 ? "x " + id + " x x " : "x x x x ";
    return text;
}

} // namespace testutil
