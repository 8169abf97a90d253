/*
 * Reads an XML tree by recursive descent over one text held as a string_view. ParseXmlText cuts
 * the text at the first NUL and hands it to a CXmlParser, whose ParseDocument resets the root and
 * calls ParseElement. ParseElement uses ParseHead for leading markup, tag name and attributes,
 * then recurses for each child until ParseClosingTag matches the name. Each step returns the next
 * byte offset, or nothing on failure, and errors go to the shared CXmlParseOptions record.
 */
#include "xml/XmlParser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <utility>

namespace {

constexpr std::size_t npos = std::string_view::npos;

std::string Join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts)
        text.append(part);
    return text;
}

// Only A to Z change, so bytes of a multi-byte encoding compare unchanged in StartsWithNoCase.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Reads a regular file of at most `limit` bytes into `text`. Fails for anything else, so a
// FIFO or a device never blocks the reader; the descriptor is closed on every path.
bool ReadSmallFile(const std::string& path, std::size_t limit, std::string& text) {
    // With O_NONBLOCK the open itself returns at once for a FIFO with no writer, and the S_ISREG
    // test below then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    // Closes the descriptor on whichever return is taken.
    struct Closer {
        int m_fd;
        ~Closer() { ::close(m_fd); }
    } closer{fd};

    struct stat info {};
    // A negative size is refused before the cast to size_t; a size equal to the limit is accepted.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::size_t>(info.st_size) > limit)
        return false;

    // The buffer is sized from fstat and filled in a loop, since read may return fewer bytes than
    // asked.
    text.assign(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
        if (got < 0) {
            // A read interrupted by a signal is retried rather than treated as failure.
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break; // the file shrank meanwhile: take what is there
        done += static_cast<std::size_t>(got);
    }
    text.resize(done);
    return true;
}

} // namespace

std::optional<std::size_t> ParseXmlText(CXmlNode& node, std::string_view text,
                                        CXmlParseOptions& options) {
    // With no NUL, find gives npos and substr(0, npos) keeps the whole text; for "<a/>" followed
    // by a NUL and more bytes, only "<a/>" is parsed.
    CXmlParser parser(text.substr(0, text.find('\0')), options);
    return parser.ParseDocument(node);
}

int ParseXmlFile(CXmlNode& node, const std::string& path, bool& parseFailed) {
    CXmlParseOptions options;
    // A fresh record per call, so no earlier error keeps this one from being recorded; it is
    // dropped on return.
    return ParseXmlFile(node, path, parseFailed, options);
}

int ParseXmlFile(CXmlNode& node, const std::string& path, bool& parseFailed,
                 CXmlParseOptions& options) {
    // Reset first, so that false after a zero result means the file was not read.
    parseFailed = false;
    std::string text;
    if (!ReadSmallFile(path, kMaxXmlFileSize, text))
        return 0;
    // Only an empty result counts as failure; an offset of 0, as for a text starting with a
    // closing tag, is success with a nameless node.
    if (!ParseXmlText(node, text, options)) {
        parseFailed = true;
        return 0;
    }
    return 1;
}

bool IsXmlWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Empty text counts as white space only, since all_of is true on an empty range; the parser relies
// on this to treat a fresh empty value as no text.
bool IsXmlWhitespaceOnly(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsXmlWhitespace);
}

CXmlParser::CXmlParser(std::string_view text, CXmlParseOptions& options)
    : m_text(text), m_options(options) {}

std::optional<std::size_t> CXmlParser::ParseDocument(CXmlNode& node) {
    // A node parsed again keeps nothing of its previous document.
    node.m_name.clear();
    node.m_value.clear();
    node.m_kind = CXmlNode::Kind::Element;

    // The depth bound holds for the whole tree, also when parsing into an inner node.
    int depth = 1;
    // Example: a node whose parent has a parent of its own starts at depth 3.
    for (const CXmlNode* up = node.m_parent; up; up = up->m_parent)
        ++depth;
    return ParseElement(node, 0, depth);
}

std::optional<std::size_t> CXmlParser::ParseElement(CXmlNode& node, std::size_t position,
                                                    int depth) {
    const HeadResult head = ParseHead(node, position, depth);
    // Failed stops the whole parse; Finished means a self-closed element or a nameless node,
    // neither of which has content to read.
    if (head.m_state == HeadState::Failed)
        return std::nullopt;
    if (head.m_state == HeadState::Finished)
        return head.m_position;

    // Tracked here rather than re-tested, so that many children after a long value stay
    // cheap.
    bool hasText = !IsXmlWhitespaceOnly(node.m_value);
    std::size_t pos = head.m_position;
    while (pos < m_text.size()) {
        // The child is allocated before it is known whether an element follows; ParseHead may
        // leave it nameless.
        std::unique_ptr<CXmlNode> child(new CXmlNode(&node, CXmlNode::Kind::Element));
        const std::optional<std::size_t> next = ParseElement(*child, pos, depth + 1);
        // Nameless children are dropped, such as one that met a closing tag, one whose comment or
        // section went to this node, or one that failed before its name was set.
        if (!child->m_name.empty())
            node.m_children.push_back(std::move(child));
        // Checked after the push so that a subtree which failed after getting its name stays in
        // the tree.
        if (!next)
            return std::nullopt;
        pos = *next;
        // A child that stopped at a closing tag returns that tag's position, so this element ends
        // there with its own closing tag.
        if (StartsWith(pos, "</"))
            return ParseClosingTag(node, pos);
        // Example: in "<a> <b/>hi<c/>more</a>" the value is first " "; after b, "hi" replaces it
        // and hasText turns true, and "more" is then passed over by the next ParseHead, which
        // stops at "</a>".
        if (!hasText && pos < m_text.size() && m_text[pos] != '<') {
            pos = TakeText(node, pos);
            hasText = !IsXmlWhitespaceOnly(node.m_value);
        }
    }
    // The text ended inside this element: it is accepted as it stands.
    return m_text.size();
}

CXmlParser::HeadResult CXmlParser::ParseHead(CXmlNode& node, std::size_t position, int depth) {
    // A node parsed again loses its old children and attributes here.
    node.m_children.clear();
    node.m_attributes.clear();

    std::size_t pos = position;
    for (;;) {
        // No '<' left means there is no element; this fails without recording an error.
        const std::size_t open = m_text.find('<', pos);
        if (open == npos)
            return {HeadState::Failed, pos};
        if (StartsWith(open, "</"))
            return {HeadState::Finished, open}; // no element here; the caller drops the node
        pos = open;

        // Processing instructions, comments and character-data sections before the element.
        for (;;) {
            // Each pass may skip white space, one processing instruction and markup items, and the
            // passes repeat until one consumes nothing.
            const std::size_t passStart = pos;
            pos = SkipWhitespace(pos);
            if (StartsWith(pos, "<?")) {
                // Everything up to the first "?>" is skipped unread; a missing "?>" fails without
                // recording an error.
                const std::size_t end = m_text.find("?>", pos + 2);
                if (end == npos)
                    return {HeadState::Failed, pos};
                pos = end + 2;
            }
            pos = SkipWhitespace(pos);
            bool finished = false;
            const std::optional<std::size_t> afterItem = TakeMarkupItem(node, pos, finished);
            if (!afterItem)
                return {HeadState::Failed, pos};
            // With a parent, the item went to the parent and this node ends nameless just after
            // it.
            if (finished)
                return {HeadState::Finished, *afterItem};
            pos = *afterItem;
            if (pos == passStart)
                break;
        }
        // Text after the skipped items is passed over like text before the first tag.
        if (pos < m_text.size() && m_text[pos] == '<' && !StartsWith(pos, "</"))
            break;
    }

    const std::size_t tagStart = pos;
    // The name ends at the first space, tab, CR, LF, '/' or '>'; for "<item id='1'>" it is "item".
    const std::size_t nameEnd = m_text.find_first_of(" />\t\r\n", tagStart + 1);
    if (nameEnd == npos)
        return {HeadState::Failed, tagStart};
    std::string_view name = m_text.substr(tagStart + 1, nameEnd - tagStart - 1);
    // Checked after the name is found so that the message can name the element; with MAX_DEPTH 256
    // the 257th nested level fails, and the still nameless node is dropped by its parent.
    if (depth > CXmlParseOptions::MAX_DEPTH) {
        m_options.RecordError(CXmlParseOptions::NESTED_TOO_DEEPLY, tagStart,
                              Join({"<", name, "> is nested too deeply."}));
        return {HeadState::Failed, tagStart};
    }
    node.m_name = name;

    const std::optional<std::size_t> listEnd = ParseAttributes(node, nameEnd);
    if (!listEnd)
        return {HeadState::Failed, nameEnd};
    pos = *listEnd;
    // ParseAttributes returns only a position of '>' or '/' inside the text, so this index is in
    // range.
    if (m_text[pos] == '/') {
        if (StartsWith(pos + 1, ">"))
            return {HeadState::Finished, pos + 2};
        m_options.RecordError(CXmlParseOptions::ELEMENT_NOT_CLOSED, pos, "Element must be closed.");
        return {HeadState::Failed, pos};
    }
    // The list ended at '>'.
    ++pos;
    // A node new to this parse has an empty value, which counts as white space, so its leading
    // text is read here.
    if (IsXmlWhitespaceOnly(node.m_value))
        pos = TakeText(node, pos);
    return {HeadState::Open, pos};
}

std::optional<std::size_t> CXmlParser::ParseAttributes(CXmlNode& node, std::size_t position) {
    std::size_t pos = position;
    for (;;) {
        pos = SkipWhitespace(pos);
        // '/' is left for ParseHead to check for "/>".
        if (pos < m_text.size() && (m_text[pos] == '>' || m_text[pos] == '/'))
            return pos;
        // Only a space or '=' ends a name; in "id = '7'" the name is "id" and the blanks around
        // '=' are skipped.
        const std::size_t nameEnd = m_text.find_first_of(" =", pos);
        if (nameEnd == npos) {
            m_options.RecordError(CXmlParseOptions::ATTRIBUTE_BROKEN, pos,
                                  Join({"<", node.m_name, "> attribute has error "}));
            return std::nullopt;
        }
        // The attribute is added before its value is read, so one without '=' keeps an empty
        // value.
        node.m_attributes.push_back(
            std::make_unique<CXmlAttribute>(&node, std::string(m_text.substr(pos, nameEnd - pos))));
        CXmlAttribute& attribute = *node.m_attributes.back();

        pos = SkipWhitespace(nameEnd);
        if (pos >= m_text.size() || m_text[pos] != '=')
            continue; // a name alone: empty value
        pos = SkipWhitespace(pos + 1);
        // A quoted value ends at the next unescaped matching quote, so the other quote character
        // may appear inside it.
        if (pos < m_text.size() && (m_text[pos] == '"' || m_text[pos] == '\'')) {
            const std::size_t end = FindUnescaped(pos + 1, m_text.substr(pos, 1));
            AssignRun(attribute.m_value, pos + 1, end);
            // An unclosed quote runs to the end of the text; min keeps pos in range, and the next
            // pass then fails with ATTRIBUTE_BROKEN.
            pos = std::min(end + 1, m_text.size());
        } else {
            const std::size_t end = FindUnescaped(pos, " >");
            AssignRun(attribute.m_value, pos, end);
            pos = end;
        }
    }
}

std::optional<std::size_t> CXmlParser::ParseClosingTag(const CXmlNode& node, std::size_t position) {
    // White space after "</" is allowed.
    const std::size_t nameStart = SkipWhitespace(position + 2);
    const std::size_t nameEnd = m_text.find_first_of(" >", nameStart);
    if (nameEnd == npos) {
        m_options.RecordError(CXmlParseOptions::CLOSING_TAG_OPEN, nameStart,
                              Join({"it must be closed with </", node.m_name, ">"}));
        return std::nullopt;
    }
    const std::string_view name = m_text.substr(nameStart, nameEnd - nameStart);
    // Example: "</a>" at offset 10 gives nameStart 12 and nameEnd 13, so parsing resumes at 14.
    if (name == node.m_name)
        return nameEnd + 1;
    m_options.RecordError(CXmlParseOptions::TAG_MISMATCH, nameStart,
                          Join({"'<", node.m_name, "> ... </", name, ">' is not wel-formed."}));
    return std::nullopt;
}

std::optional<std::size_t> CXmlParser::TakeMarkupItem(CXmlNode& node, std::size_t position,
                                                      bool& finished) {
    struct Markup {
        std::string_view m_opener;
        std::string_view m_terminator;
        const char* m_name;
        CXmlNode::Kind m_kind;
    };
    // Openers match without regard to ASCII case, so "<![cdata[" also opens a section; terminators
    // must match exactly.
    static constexpr Markup kinds[] = {
        {"<!--", "-->", "#COMMENT", CXmlNode::Kind::Comment},
        {"<![CDATA[", "]]>", "#CDATA", CXmlNode::Kind::CharacterData},
    };

    std::size_t pos = position;
    for (const Markup& markup : kinds) {
        // White space left after a comment is skipped before the section test.
        if (markup.m_kind == CXmlNode::Kind::CharacterData)
            pos = SkipWhitespace(pos);
        if (!StartsWithNoCase(pos, markup.m_opener))
            continue;
        const std::size_t contentStart = pos + markup.m_opener.size();
        const std::size_t end = m_text.find(markup.m_terminator, contentStart);
        // A missing terminator fails without recording an error.
        if (end == npos)
            return std::nullopt;
        // The item is appended after the parent's existing children; at the root it is dropped.
        if (CXmlNode* parent = node.m_parent) {
            std::unique_ptr<CXmlNode> item(new CXmlNode(parent, markup.m_kind));
            item->m_name = markup.m_name;
            item->m_value = m_text.substr(contentStart, end - contentStart);
            parent->m_children.push_back(std::move(item));
        }
        pos = end + markup.m_terminator.size();
        // With a parent, one item finishes the node; at the root the loop goes on, so one call can
        // pass both a comment and a section.
        if (node.m_parent) {
            finished = true;
            return pos;
        }
    }
    return pos;
}

std::size_t CXmlParser::TakeText(CXmlNode& node, std::size_t position) {
    // Example: for "ab\<c<d" the run ends at the second '<' and the value becomes "ab<c".
    const std::size_t end = FindUnescaped(position, "<");
    AssignRun(node.m_value, position, end);
    return end;
}

std::size_t CXmlParser::SkipWhitespace(std::size_t position) const {
    while (position < m_text.size() && IsXmlWhitespace(m_text[position]))
        ++position;
    return position;
}

bool CXmlParser::StartsWith(std::size_t position, std::string_view opener) const {
    // The bound test keeps substr from throwing for a position past the end.
    return position <= m_text.size() && m_text.substr(position).starts_with(opener);
}

bool CXmlParser::StartsWithNoCase(std::size_t position, std::string_view opener) const {
    // Written as a subtraction so that position plus length cannot overflow.
    if (position > m_text.size() || m_text.size() - position < opener.size())
        return false;
    for (std::size_t i = 0; i < opener.size(); ++i) {
        if (LowerAscii(m_text[position + i]) != LowerAscii(opener[i]))
            return false;
    }
    return true;
}

std::size_t CXmlParser::FindUnescaped(std::size_t position, std::string_view terminators) const {
    const char escape = m_options.m_escapeChar;
    std::string stops(terminators);
    // The escape joins the stop set so that each escape is found and the byte after it skipped.
    stops += escape;
    std::size_t pos = position;
    for (;;) {
        pos = m_text.find_first_of(stops, pos);
        if (pos == npos)
            return m_text.size();
        if (m_text[pos] != escape)
            return pos;
        pos += 2; // the next character is literal; an escape at the very end ends the run
        if (pos >= m_text.size())
            return m_text.size();
    }
}

void CXmlParser::AssignRun(std::string& target, std::size_t begin, std::size_t end) const {
    if (begin >= end)
        return;
    const std::string_view run = m_text.substr(begin, end - begin);
    const char escape = m_options.m_escapeChar;
    std::string unescaped;
    unescaped.reserve(run.size());
    std::size_t pos = 0;
    for (;;) {
        const std::size_t found = run.find(escape, pos);
        if (found == npos) {
            unescaped.append(run.substr(pos));
            break;
        }
        unescaped.append(run.substr(pos, found - pos));
        if (found + 1 >= run.size())
            break; // an escape at the very end of the text stands for nothing
        // Escapes are removed before references are decoded, so an escaped '&' still starts a
        // reference: "\&amp;" becomes "&".
        unescaped += run[found + 1];
        pos = found + 2;
    }
    // The target is replaced whole, which is how a later text run in ParseElement replaces a
    // white-space value.
    target = m_options.m_entities.Decode(unescaped);
}
