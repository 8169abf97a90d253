#pragma once

#include "sending/WindowHandleTelegram.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace sending {

// The turning sequence of the window-handle loop: the positions in order and the index of
// the next one, going round. Not synchronised.
class CTurnSequence {
public:
    enum class EParse {
        Ok,
        Empty,     // no text at all (blanks only): nothing to send
        Incorrect, // an item that is not exactly 0, 90, 180 or 270
    };

    // Splits `text` at commas; every item must be exactly "0", "90", "180" or "270" (no
    // blanks). On success the positions replace the old ones and the next index is 0; on
    // failure nothing changes.
    EParse Parse(std::string_view text);

    // The position at the next index; the index then moves on, back to 0 after the last.
    // Only after a successful Parse.
    EHandlePosition Next();

    const std::vector<EHandlePosition>& Positions() const { return m_positions; }
    std::size_t NextIndex() const { return m_next; }

private:
    std::vector<EHandlePosition> m_positions;
    std::size_t m_next = 0;
};

} // namespace sending
