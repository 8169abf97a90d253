#pragma once

#include <string>

// The folder that holds the running program's file, found from the running executable
// (/proc/self/exe), never from the command line or the current directory.
class CProgramFolder {
public:
    // The absolute folder without a trailing '/' ("/" for a program in the root); empty when
    // it cannot be found.
    static std::string Get();
};
