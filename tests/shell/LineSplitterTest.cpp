/*
 * Checks that CLineSplitter, fed text in pieces through Feed, passes each complete line without
 * its line end to a callback, and that Finish passes any text after the last line end. LF, CR LF
 * and a lone CR each end a line, and a CR LF pair split across two pieces counts as one end, so
 * the splitter keeps state between calls.
 */
#include "shell/LineSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

struct SSplitCase {
    const char* name;
    std::vector<std::string> pieces; // fed one after the other
    Lines lines;                     // every line, the last one from Finish
};

// Feeds every piece in order to one collecting callback, then calls Finish, so a last line without
// a line end is collected too.
Lines Split(const std::vector<std::string>& pieces) {
    Lines lines;
    const auto collect = [&lines](const std::string& line) { lines.push_back(line); };
    CLineSplitter splitter;
    for (const std::string& piece : pieces)
        splitter.Feed(piece, collect);
    splitter.Finish(collect);
    return lines;
}

TEST(LineSplitter, EndsLinesAtCrLfAndCrLf) {
    // A CR at the end of a piece counts as half a pair until the next piece shows whether an LF
    // follows: "one\r", "\n", "\n" gives "one" and one empty line, not two. An LF followed by a CR
    // is two separate line ends.
    const SSplitCase cases[] = {
        {"line feeds", {"one\ntwo\n"}, {"one", "two"}},
        {"CR LF pairs", {"one\r\ntwo\r\n"}, {"one", "two"}},
        {"carriage returns", {"one\rtwo\r"}, {"one", "two"}},
        {"mixed", {"a\nb\r\nc\rd\n"}, {"a", "b", "c", "d"}},
        {"empty lines are kept", {"a\n\nb\r\n\r\nc\r\rd\n"}, {"a", "", "b", "", "c", "", "d"}},
        {"LF CR is two line ends", {"a\n\rb\n"}, {"a", "", "b"}},
        {"CR LF torn between pieces", {"one\r", "\ntwo\r", "\n"}, {"one", "two"}},
        {"a piece of its own for the LF", {"one\r", "\n", "\n"}, {"one", ""}},
        {"a line in many pieces", {"pa", "rt", "ial\n"}, {"partial"}},
        {"a last line without line end", {"one\nlast"}, {"one", "last"}},
        {"nothing after the last line end", {"one\n"}, {"one"}},
        {"nothing at all", {}, {}},
    };
    for (const SSplitCase& c : cases)
        EXPECT_EQ(Split(c.pieces), c.lines) << c.name;
}

// Feeding one byte at a time must give the same lines as feeding the whole text at once.
TEST(LineSplitter, ByteByByteGivesTheSameLines) {
    const std::string text = "x\r\ny\rz\n\r\nw";
    std::vector<std::string> bytes;
    for (const char c : text)
        bytes.emplace_back(1, c);
    EXPECT_EQ(Split(bytes), (Lines{"x", "y", "z", "", "w"}));
    EXPECT_EQ(Split({text}), (Lines{"x", "y", "z", "", "w"}));
}

TEST(LineSplitter, WithoutCallbackNothingIsPassedAndTheStreamGoesOn) {
    // With an empty callback the finished line is dropped, but the unfinished "half" is kept and
    // the next Feed completes it into "half line".
    CLineSplitter splitter;
    splitter.Feed("dropped\nhalf", {});
    Lines lines;
    const auto collect = [&lines](const std::string& line) { lines.push_back(line); };
    splitter.Feed(" line\n", collect);
    EXPECT_EQ(lines, (Lines{"half line"}));
}

} // namespace
