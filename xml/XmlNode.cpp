/*
 * Searches a node's children and attributes by exact name, and gathers display text by walking the
 * subtree depth first, each element writing its children's text before its own value.
 */
#include "xml/XmlNode.h"

CXmlNode::~CXmlNode() = default;

// A linear scan in document order; the first match wins.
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
    // Children always get default options, so nested values come out with references whatever the
    // caller asked; for <a>x<b>1&lt;2</b></a> with references off, a gives "1&lt;2x".
    static const CXmlDisplayOptions childOptions;
    for (const auto& child : m_children)
        child->CollectTextInto(childOptions, out);
    if (options.m_useReferences)
        options.m_entities.EncodeInto(m_value, out);
    else
        out += m_value;
}
