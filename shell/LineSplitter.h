#pragma once

#include <functional>
#include <string>
#include <string_view>

// Cuts a stream of text that arrives in pieces of any size into lines. A line ends at a
// carriage return, a line feed or the pair CR LF; the pair ends one line even when it is torn
// between two pieces, so "a\r" + "\nb\n" gives "a" and "b". Empty lines are kept. The line
// end is not part of the line.
//
// Not thread-safe; one splitter per stream.
class CLineSplitter {
public:
    using LineCallback = std::function<void(const std::string& line)>;

    // Calls `onLine` for every line completed by `text`, in order. A null callback drops them.
    void Feed(std::string_view text, const LineCallback& onLine);
    // The stream has ended: passes a last line that has no line end, if there is one, and
    // starts afresh.
    void Finish(const LineCallback& onLine);

private:
    std::string m_pending;
    // The last character fed was a CR: a LF right after it belongs to the same line end.
    bool m_afterCr = false;
};
