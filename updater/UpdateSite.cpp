#include "updater/UpdateSite.h"

#include <cctype>
#include <string>

namespace updater {

namespace {

// Only the text side is lowered, so prefix must be lowercase, as both schemes are.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

bool CUpdateSite::CanVisit(std::string_view url) {
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so non-ASCII addresses are allowed.
        if (byte <= 0x20 || byte == 0x7F) {
            return false;
        }
    }
    for (const std::string_view scheme :
         {std::string_view("http://"), std::string_view("https://")}) {
        if (StartsWithNoCase(url, scheme) && url.size() > scheme.size()) {
            return true;
        }
    }
    return false;
}

} // namespace updater
