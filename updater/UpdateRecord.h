#pragma once

#include <string>

namespace updater {

// What the description file says about the newest version; a text is empty when its
// element is missing.
struct CUpdateRecord {
    std::string name;        // product name, used in every message
    std::string version;     // "a.b.c.d"
    std::string date;        // release date, free text
    std::string url;         // address of the update site
    std::string description; // what is new, free text
};

} // namespace updater
