/*
 * Reads a replay script in which each line holds a delay in whole milliseconds followed by hex
 * groups that together make one frame. '#' starts a comment, and blank lines are skipped. parse
 * leaves entries empty on any error, and load adds the file path to the message. For example, "120
 * 0xA1B2 c3" gives a 120 ms delay and the bytes A1 B2 C3.
 */
#include "modulesim/ReplayFile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace modulesim {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool parseDelay(const std::string& token, long& ms) {
    // Allows at most nine digits, so the value stays below one billion and long cannot overflow.
    if (token.empty() || token.size() > 9)
        return false;
    ms = 0;
    for (char c : token) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        ms = ms * 10 + (c - '0');
    }
    return true;
}

// Appends the bytes of one hex group; false with a reason for a bad group.
bool parseHexGroup(std::string token, std::vector<BYTE>& bytes, std::string& reason) {
    const std::string original = token;
    // The prefix is stripped only when something follows it; "0x" on its own then fails as not
    // hexadecimal.
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X'))
        token.erase(0, 2);
    for (char c : token) {
        if (hexValue(c) < 0) {
            reason = "'" + original + "' is not hexadecimal";
            return false;
        }
    }
    // "abc" is refused, because each byte needs exactly two digits.
    if (token.size() % 2 != 0) {
        reason = "'" + original + "' has an odd number of hex digits (two per byte)";
        return false;
    }
    for (size_t i = 0; i < token.size(); i += 2)
        bytes.push_back(static_cast<BYTE>(hexValue(token[i]) * 16 + hexValue(token[i + 1])));
    return true;
}

} // namespace

bool ReplayFile::parse(std::istream& in, std::vector<ReplayEntry>& entries, std::string* error) {
    entries.clear();
    auto fail = [&](int lineNo, const std::string& reason) {
        entries.clear();
        if (error)
            *error = "line " + std::to_string(lineNo) + ": " + reason;
        return false;
    };

    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // '#' cuts the line wherever it appears, even right after the hex groups.
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string delayText;
        if (!(words >> delayText))
            continue; // blank or comment only

        long delay = 0;
        if (!parseDelay(delayText, delay))
            return fail(lineNo,
                        "expected a delay in whole milliseconds, found '" + delayText + "'");
        if (delay > MAX_DELAY_MS)
            return fail(lineNo, "delay " + delayText + " ms is longer than " +
                                    std::to_string(MAX_DELAY_MS) + " ms");

        ReplayEntry entry;
        entry.delay = std::chrono::milliseconds(delay);
        // The source line is kept with the entry.
        entry.line = lineNo;
        std::string group;
        std::string reason;
        while (words >> group) {
            if (!parseHexGroup(group, entry.bytes, reason))
                return fail(lineNo, reason);
        }
        if (entry.bytes.empty())
            return fail(lineNo, "no bytes after the delay");
        entries.push_back(std::move(entry));
    }
    // A stream failure points at the line after the last one read.
    if (in.bad())
        return fail(lineNo + 1, "read error");
    // A file with no frames at all, such as one holding only comments, fails without a line
    // number.
    if (entries.empty()) {
        if (error)
            *error = "no frames in the replay file";
        return false;
    }
    return true;
}

bool ReplayFile::load(const std::string& path, std::vector<ReplayEntry>& entries,
                      std::string* error) {
    entries.clear();
    std::ifstream file(path);
    if (!file) {
        if (error)
            *error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    std::string reason;
    if (!parse(file, entries, &reason)) {
        if (error)
            *error = path + ": " + reason;
        return false;
    }
    return true;
}

} // namespace modulesim
