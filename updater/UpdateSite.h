#pragma once

#include <string_view>

namespace updater {

// The update site address from the downloaded description is foreign input: only web
// addresses are ever handed to the desktop's "open" action, never a local file, a program
// or another scheme.
class CUpdateSite {
public:
    // True for "http://" or "https://" (scheme in any letter case) followed by at least one
    // character, with no blank or control character anywhere.
    static bool CanVisit(std::string_view url);
};

} // namespace updater
