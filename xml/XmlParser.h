#pragma once

#include "xml/XmlNode.h"
#include "xml/XmlParseOptions.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Reading a CXmlNode tree from a text or a file.

// Largest file ParseXmlFile reads, in bytes.
inline constexpr std::size_t kMaxXmlFileSize = 0x100000;

// Parses one element, with the comments, character-data sections and processing
// instructions before it, from the start of `text` into `node`, replacing its name, value,
// children and attributes. A NUL byte ends the text; everything before the first '<' is
// ignored. Returns the offset just after the element's end (what follows is not looked at),
// or nothing on failure. A failure part-way leaves the nodes built so far in the tree; the
// first error met is recorded in `options` (see CXmlParseOptions). Text that ends inside
// open elements is accepted as it stands. A result without a name means the text held no
// element before a closing tag. When `node` has a parent, the depth limit counts its
// ancestors too.
std::optional<std::size_t> ParseXmlText(CXmlNode& node, std::string_view text,
                                        CXmlParseOptions& options);

// Reads the whole file at `path` and parses it into `node` with default options. Returns
// non-zero on success. On failure `parseFailed` tells a parse failure (true) from a file
// that cannot be read, is not a regular file or is larger than kMaxXmlFileSize (false). A
// FIFO or device is refused without blocking.
int ParseXmlFile(CXmlNode& node, const std::string& path, bool& parseFailed);
// The same, recording the error in `options`.
int ParseXmlFile(CXmlNode& node, const std::string& path, bool& parseFailed,
                 CXmlParseOptions& options);

// Builds a CXmlNode tree from text; used by ParseXmlText. One parser serves one parse of
// one text on one thread. Positions are byte offsets into the text.
//
// How an element is read (ParseElement on node N at position p):
//  - Everything up to the next '<' is skipped; a closing tag there ends the call at once,
//    leaving N without a name (the caller then drops N).
//  - White space, processing instructions (skipped), comments and character-data sections
//    are consumed. A comment or section is stored as a child of N's parent (or dropped
//    when N is the root); when N has a parent, N is then finished, nameless.
//  - Tag name, attributes (quoted with " or ', or unquoted up to a space or '>'; a name
//    alone has an empty value), then "/>" or '>'.
//  - After '>': the text up to the next unescaped '<' is N's value, then children follow
//    until N's closing tag. A later run of text replaces the value only while the value is
//    empty or white space, so an element keeps its first real text.
//  - Text that ends inside N leaves N accepted with what it holds.
// Attribute values and element text drop each escape character and keep the character
// after it, and then have their references decoded.
class CXmlParser {
public:
    CXmlParser(std::string_view text, CXmlParseOptions& options);

    // Empties `node` of a previous parse and parses the text's first element into it, with
    // the depth counted from the tree's root.
    std::optional<std::size_t> ParseDocument(CXmlNode& node);

    // Parses one element into `node` at `position`; `depth` is the node's level (1 for the
    // root). Returns the position after the element, or nothing on failure.
    std::optional<std::size_t> ParseElement(CXmlNode& node, std::size_t position, int depth);

private:
    enum class HeadState { Failed, Finished, Open };
    struct HeadResult {
        HeadState m_state;
        std::size_t m_position;
    };

    // Everything before the element's content; kept out of ParseElement so that the
    // recursion's stack frames stay small.
    HeadResult ParseHead(CXmlNode& node, std::size_t position, int depth);
    std::optional<std::size_t> ParseAttributes(CXmlNode& node, std::size_t position);
    std::optional<std::size_t> ParseClosingTag(const CXmlNode& node, std::size_t position);
    // Reads a comment or character-data section at `position` when one starts there.
    // Returns the position after it (unchanged when none starts there), or nothing when
    // its terminator is missing. `finished` tells that `node` is done (it has a parent).
    std::optional<std::size_t> TakeMarkupItem(CXmlNode& node, std::size_t position, bool& finished);
    // Reads the element text that starts at `position` into `node`'s value; returns the
    // position of the '<' that ends it (or the end of the text).
    std::size_t TakeText(CXmlNode& node, std::size_t position);

    std::size_t SkipWhitespace(std::size_t position) const;
    bool StartsWith(std::size_t position, std::string_view opener) const;
    bool StartsWithNoCase(std::size_t position, std::string_view opener) const;
    // Position of the first of `terminators` at or after `position` that is not preceded
    // by an escape character; the end of the text when there is none.
    std::size_t FindUnescaped(std::size_t position, std::string_view terminators) const;
    // Assigns the run [begin, end) to `target` with escapes removed and references
    // decoded; an empty run leaves `target` as it was.
    void AssignRun(std::string& target, std::size_t begin, std::size_t end) const;

    std::string_view m_text;
    CXmlParseOptions& m_options;
};

// White space as the parser skips it: space, tab, line feed, vertical tab, form feed and
// carriage return.
bool IsXmlWhitespace(char c);
bool IsXmlWhitespaceOnly(std::string_view text);
