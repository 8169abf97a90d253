#pragma once

#include "linkwell/Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace sending {

// One saved frame of the free command editor as the settings keep it: the name, "@", then
// every frame byte from the first sync byte to the checksum as two upper-case hexadecimal
// digits, e.g. "RD_SYS_SW_VERSION@A55AAB4B0000000000000000004B". Stateless.
class CTctFreeEntry {
public:
    static std::string Format(std::string_view name, const BYTE* bytes, std::size_t count);
    // The part before the first "@" (the whole text when there is none).
    static std::string Name(std::string_view entry);
    // The bytes after the first "@": blanks and "#" are dropped, then every two characters
    // make one byte (a pair that is no hexadecimal number gives 0xFF; a single character
    // left at the end is read on its own). No "@": no bytes.
    static std::vector<BYTE> Bytes(std::string_view entry);
    // A name can be stored when it holds no "@", which would split it on reading.
    static bool IsStorableName(std::string_view name);
};

} // namespace sending
