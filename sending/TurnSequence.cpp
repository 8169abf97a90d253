/*
 * Parse splits the text into a fresh vector and swaps it in only when every item is valid, so a
 * failed parse leaves the old positions and index as they were. Next then walks that vector round
 * and round.
 */
#include "sending/TurnSequence.h"

namespace sending {

CTurnSequence::EParse CTurnSequence::Parse(std::string_view text) {
    // Text of only blanks and tabs counts as Empty, not Incorrect. A blank inside an item makes
    // FromText fail.
    if (text.find_first_not_of(" \t") == std::string_view::npos)
        return EParse::Empty;
    std::vector<EHandlePosition> positions;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // Example: "0,90" gives the items "0" and "90". A trailing comma gives an empty last item,
        // which is Incorrect.
        const std::string_view item = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        const auto position = CWindowHandleTelegram::FromText(item);
        if (!position)
            return EParse::Incorrect;
        positions.push_back(*position);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    m_positions = std::move(positions);
    m_next = 0;
    return EParse::Ok;
}

EHandlePosition CTurnSequence::Next() {
    // With no positions it returns Deg90 and leaves the index unchanged.
    if (m_positions.empty())
        return EHandlePosition::Deg90;
    const EHandlePosition position = m_positions[m_next];
    m_next = (m_next + 1) % m_positions.size();
    return position;
}

} // namespace sending
