/*
 * Turns the update checker's argument list into a name, a version and two flags, and rejects any
 * list that does not fit that form. Parse checks the count and the name first, then walks every
 * argument, so a flag in the first two places is honoured as well.
 */
#include "updater/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace updater {

namespace {

// Each char reaches tolower as unsigned char, since a negative char value is undefined for it.
std::string ToLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::optional<CCommandLine> CCommandLine::Parse(const std::vector<std::string>& args,
                                                std::string* error) {
    const auto fail = [error](std::string text) -> std::optional<CCommandLine> {
        if (error)
            *error = std::move(text);
        return std::nullopt;
    };
    if (args.size() < 2 || args.size() > 4) {
        return fail("expected 2 to 4 arguments, got " + std::to_string(args.size()));
    }
    if (!IsPlainFileName(args[0])) {
        return fail("'" + args[0] + "' is no plain file name");
    }
    const auto isFlag = [](const std::string& arg) {
        const std::string lower = ToLower(arg);
        return lower == "-gui" || lower == "-force";
    };
    CCommandLine line;
    line.m_appName = args[0];
    line.m_appVersion = args[1];
    // Example: {"app", "1.0", "foo"} fails as an unknown flag, while {"-gui", "1.0", "foo"} sets
    // the GUI flag and then fails because "foo" stands after a flag.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string lower = ToLower(args[i]);
        if (lower == "-gui") {
            line.m_gui = true;
        } else if (lower == "-force") {
            line.m_force = true;
        } else if (i >= 2 && (isFlag(args[0]) || isFlag(args[1])) && args[i].rfind('-', 0) != 0) {
            return fail("'" + args[i] +
                        "' stands after a flag: app_name and app_version come first, then the "
                        "flags");
        } else if (i >= 2) {
            // A mistyped flag would otherwise be dropped without a word.
            return fail("unknown flag '" + args[i] +
                        "' (the flags are -gui and -force, after app_name and app_version)");
        }
    }
    return line;
}

// Also rejects an embedded NUL, which std::string can hold but a file path cannot.
bool CCommandLine::IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace updater
