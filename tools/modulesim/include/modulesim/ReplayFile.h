#pragma once
// Replay files: a recorded or hand-written byte stream of the module with its timing.
//
// Text, one frame per line:   <delay ms> <hex bytes>
//   - delay: whole milliseconds (0 to 3600000) to wait after the previous line's bytes
//     (after the start of the replay for the first line);
//   - hex bytes: the bytes to send, exactly as given: groups of hexadecimal digits of even
//     length separated by blanks ("A5 5A 0B 05", "A55A0B05" and "0xA5 0x5A" are the same);
//     broken frames are sent as they are, so a file can carry errors on purpose;
//   - '#' starts a comment up to the end of the line; blank lines are skipped.
// Example:
//   # pushbutton 00123456 pressed and released
//   0    A5 5A 0B 05 30 00 00 00 00 12 34 56 30 0C
//   250  A5 5A 0B 05 20 00 00 00 00 12 34 56 30 FC

#include "linkwell/Types.h"

#include <chrono>
#include <istream>
#include <string>
#include <vector>

namespace modulesim {

struct ReplayEntry {
    std::chrono::milliseconds delay{0};
    std::vector<BYTE> bytes;
    int line = 0; // line number in the file, counted from 1

    friend bool operator==(const ReplayEntry&, const ReplayEntry&) = default;
};

class ReplayFile {
public:
    static constexpr long MAX_DELAY_MS = 3600000;

    // Reads the whole text. On the first bad line returns false with `error` naming the
    // line ("line 7: ..."); `entries` is then left empty. A text without any frame is an
    // error as well.
    static bool parse(std::istream& in, std::vector<ReplayEntry>& entries, std::string* error);

    // As parse, from a file; errors are prefixed with the path.
    static bool load(const std::string& path, std::vector<ReplayEntry>& entries,
                     std::string* error);
};

} // namespace modulesim
