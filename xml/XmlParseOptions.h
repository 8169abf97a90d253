#pragma once

#include "xml/XmlEntityTable.h"

#include <cstddef>
#include <optional>
#include <string>

// Settings of one parse and the record of the first error it met. Pass a freshly built
// record to every parse: once an error has been recorded, later errors leave the record
// unchanged (also those of later parses with the same record). A failed parse is told by
// the parse result; the record only says why. A record serves one parse at a time.
//
// Error codes (the message texts are fixed; names are those of the document):
//   1 ELEMENT_NOT_CLOSED   '/' in a start tag not followed by '>'
//                          "Element must be closed."
//   2 CLOSING_TAG_OPEN     no space or '>' after a closing tag's name anywhere in the rest
//                          of the text: "it must be closed with </name>"
//   3 TAG_MISMATCH         closing name differs from the open element's name:
//                          "'<open> ... </closing>' is not wel-formed."
//   4 ATTRIBUTE_BROKEN     no space or '=' after an attribute name anywhere in the rest of
//                          the text: "<element> attribute has error " (ends with a space)
//   5 NESTED_TOO_DEEPLY    an element lies deeper than MAX_DEPTH levels (the root is level
//                          1): "<element> is nested too deeply."
// Failures for other reasons (no element in the text, a tag name or a comment, character
// data section or processing instruction that never ends) record nothing.
class CXmlParseOptions {
public:
    static constexpr int ELEMENT_NOT_CLOSED = 1;
    static constexpr int CLOSING_TAG_OPEN = 2;
    static constexpr int TAG_MISMATCH = 3;
    static constexpr int ATTRIBUTE_BROKEN = 4;
    static constexpr int NESTED_TOO_DEEPLY = 5;

    // Deepest element level a parse accepts. It bounds the parser's recursion, so that a
    // hostile or broken file cannot exhaust the stack.
    static constexpr int MAX_DEPTH = 256;

    // References decoded in attribute values and element text.
    CXmlEntityTable m_entities;
    // Makes the next character of an attribute value or element text literal.
    char m_escapeChar = '\\';

    bool m_errorOccurred = false;
    // Byte offset in the parsed text where the error was detected.
    std::optional<std::size_t> m_errorPosition;
    int m_errorCode = 0;
    std::string m_errorMessage;

    // Keeps the error unless one is recorded already.
    void RecordError(int code, std::size_t position, std::string message);
};
