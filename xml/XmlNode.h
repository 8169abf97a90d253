#pragma once

#include "xml/XmlAttribute.h"
#include "xml/XmlDisplayOptions.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One node of an XML tree held in memory: an element, a comment ("#COMMENT") or a
// character-data section ("#CDATA"). A lenient reader for short, hand-written files; it
// reads only and makes no attempt at full conformance. Text is handled byte by byte, in
// whatever single- or multi-byte encoding the file uses. A tree is read from a text or a
// file by ParseXmlText and ParseXmlFile (XmlParser.h).
//
// Ownership: a node owns its children and its attributes; destroying a node destroys its
// whole subtree. Parent and owner pointers do not own. Pointers and references handed out
// (children, FindChild, FindChildren, FindAttribute) stay valid until the node is parsed
// again or destroyed. The root is the node a parse was started on; its parent is null.
//
// Threads: a tree belongs to one thread at a time; nothing here locks. Different trees may
// be used on different threads at once.
//
// Names compare exactly and case-sensitively, byte by byte.
class CXmlNode {
public:
    enum class Kind { Element, Comment, CharacterData };

    CXmlNode() = default;
    CXmlNode(const CXmlNode&) = delete;
    CXmlNode& operator=(const CXmlNode&) = delete;
    virtual ~CXmlNode();

    // The element's name, or the literal "#COMMENT" / "#CDATA". Empty before a parse.
    const std::string& GetName() const { return m_name; }
    // For an element its text (see the parser for which run of text it is); for a comment
    // or character-data section the raw text between its delimiters.
    const std::string& GetValue() const { return m_value; }
    CXmlNode* GetParent() const { return m_parent; }
    Kind GetKind() const { return m_kind; }
    const std::vector<std::unique_ptr<CXmlNode>>& GetChildren() const { return m_children; }
    const std::vector<std::unique_ptr<CXmlAttribute>>& GetAttributes() const {
        return m_attributes;
    }

    // First child with that name, or null.
    CXmlNode* FindChild(std::string_view name) const;
    // Every child with that name, in document order; the list does not own them.
    std::vector<CXmlNode*> FindChildren(std::string_view name) const;
    // First attribute with that name, or null.
    CXmlAttribute* FindAttribute(std::string_view name) const;
    // Value of the first attribute with that name; nothing when there is none (an empty
    // value is a value).
    std::optional<std::string> AttributeValue(std::string_view name) const;

    // The node's text for display. An element gives the text of its children (each with
    // default display options) followed by its own value, written with references when
    // `options` ask for them; a character-data section gives its value unchanged; a
    // comment gives nothing.
    std::string CollectText(const CXmlDisplayOptions& options = CXmlDisplayOptions()) const;

private:
    friend class CXmlParser;

    CXmlNode(CXmlNode* parent, Kind kind) : m_parent(parent), m_kind(kind) {}
    void CollectTextInto(const CXmlDisplayOptions& options, std::string& out) const;

    std::string m_name;
    std::string m_value;
    CXmlNode* m_parent = nullptr;
    std::vector<std::unique_ptr<CXmlNode>> m_children;
    std::vector<std::unique_ptr<CXmlAttribute>> m_attributes;
    Kind m_kind = Kind::Element;
};
