#include "xml/XmlNode.h"

#include "xml/XmlParser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Reads a regular file of at most `limit` bytes into `text`. Fails for anything else, so a
// FIFO or a device never blocks the reader; the descriptor is closed on every path.
bool ReadSmallFile(const std::string& path, std::size_t limit, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct Closer {
        int m_fd;
        ~Closer() { ::close(m_fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::size_t>(info.st_size) > limit)
        return false;

    text.assign(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
        if (got < 0) {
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

CXmlNode::~CXmlNode() = default;

std::optional<std::size_t> CXmlNode::Parse(std::string_view text, CXmlParseOptions& options) {
    text = text.substr(0, text.find('\0'));
    // A node parsed again keeps nothing of its previous document.
    m_name.clear();
    m_value.clear();
    m_kind = Kind::Element;

    // The depth bound holds for the whole tree, also when parsing into an inner node.
    int depth = 1;
    for (const CXmlNode* up = m_parent; up; up = up->m_parent)
        ++depth;

    CXmlParser parser(text, options);
    return parser.ParseElement(*this, 0, depth);
}

int CXmlNode::ParseFile(const std::string& path, bool& parseFailed) {
    CXmlParseOptions options;
    return ParseFile(path, parseFailed, options);
}

int CXmlNode::ParseFile(const std::string& path, bool& parseFailed, CXmlParseOptions& options) {
    parseFailed = false;
    std::string text;
    if (!ReadSmallFile(path, MAX_FILE_SIZE, text))
        return 0;
    if (!Parse(text, options)) {
        parseFailed = true;
        return 0;
    }
    return 1;
}

CXmlNode* CXmlNode::FindChild(std::string_view name) const {
    for (const auto& child : m_children) {
        if (child->m_name == name)
            return child.get();
    }
    return nullptr;
}

std::vector<CXmlNode*> CXmlNode::FindChildren(std::string_view name) const {
    std::vector<CXmlNode*> found;
    for (const auto& child : m_children) {
        if (child->m_name == name)
            found.push_back(child.get());
    }
    return found;
}

CXmlAttribute* CXmlNode::FindAttribute(std::string_view name) const {
    for (const auto& attribute : m_attributes) {
        if (attribute->GetName() == name)
            return attribute.get();
    }
    return nullptr;
}

std::optional<std::string> CXmlNode::AttributeValue(std::string_view name) const {
    if (const CXmlAttribute* attribute = FindAttribute(name))
        return attribute->GetValue();
    return std::nullopt;
}

std::string CXmlNode::CollectText(const CXmlDisplayOptions& options) const {
    std::string text;
    CollectTextInto(options, text);
    return text;
}

void CXmlNode::CollectTextInto(const CXmlDisplayOptions& options, std::string& out) const {
    switch (m_kind) {
    case Kind::CharacterData:
        out += m_value;
        return;
    case Kind::Comment:
        return;
    case Kind::Element:
        break;
    }
    if (m_children.empty() && m_value.empty())
        return;
    static const CXmlDisplayOptions childOptions;
    for (const auto& child : m_children)
        child->CollectTextInto(childOptions, out);
    if (options.m_useReferences)
        options.m_entities.EncodeInto(m_value, out);
    else
        out += m_value;
}
