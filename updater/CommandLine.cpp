#include "updater/CommandLine.h"

#include <algorithm>
#include <cctype>

namespace updater {

namespace {

std::string ToLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::optional<CCommandLine> CCommandLine::Parse(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 4) {
        return std::nullopt;
    }
    if (!IsPlainFileName(args[0])) {
        return std::nullopt;
    }
    CCommandLine line;
    line.m_appName = args[0];
    line.m_appVersion = args[1];
    for (const std::string& arg : args) {
        const std::string lower = ToLower(arg);
        if (lower == "-gui") {
            line.m_gui = true;
        } else if (lower == "-force") {
            line.m_force = true;
        }
    }
    return line;
}

bool CCommandLine::IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace updater
