#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace monitor {

// A column of a report list as its width sees it: the name its saved width goes under and
// what its default width is made of (see CColumnWidthScaler::DefaultWidth).
struct ColumnSizing {
    // The same wherever the column stands, so that a saved width finds its column again when
    // other columns were inserted before it.
    std::string key;
    // Default width: pixels for the design font, scaled to the font in use; with
    // `fixedWidth`, pixels of the screen taken as they are (a plug-in's own width). 0 hides.
    int width = 0;
    bool fixedWidth = false;
    // The widest texts the column normally shows; the default width shows each of them whole.
    // '9' stands for the font's widest decimal digit and 'F' for its widest hexadecimal digit.
    std::vector<std::string_view> samples;
};

} // namespace monitor
