#pragma once

#include <array>
#include <string_view>

namespace updater {

// Version texts of four decimal numbers separated by points ("4.1.0.10").
class CVersionNumber {
public:
    using Numbers = std::array<int, 4>;

    // Reads up to four numbers as "%d.%d.%d.%d" would: blanks before a number are skipped,
    // a sign is allowed, reading stops at the first text that does not fit; numbers not
    // read are 0. Numbers beyond the range of int are held at its limits.
    static Numbers Read(std::string_view text);

    // Compares the released version with the installed one: 1 when `released` is newer,
    // -1 when it is older, 0 when both texts are equal or all four numbers are.
    static int Compare(std::string_view released, std::string_view installed);
};

} // namespace updater
