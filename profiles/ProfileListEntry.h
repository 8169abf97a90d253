#pragma once

#include <cstddef>
#include <string>

// One entry of the viewer's org, func or type list: the text shown ("[0x07] 4BS Telegram"),
// the value text as the file writes it, and the element's position among its siblings in
// the file (the lists are shown sorted by text, the file keeps its own order).
struct SProfileListEntry {
    std::string text;
    std::string valueText;
    std::size_t fileIndex = 0;
};
