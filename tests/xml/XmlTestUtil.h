#pragma once

#include "xml/XmlNode.h"
#include "xml/XmlParser.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One parse of a text: the tree, the result and the options record it wrote to.
struct ParsedXml {
    std::unique_ptr<CXmlNode> root = std::make_unique<CXmlNode>();
    CXmlParseOptions options;
    std::optional<std::size_t> end;
};

inline std::unique_ptr<ParsedXml> ParseXml(std::string_view text) {
    auto parsed = std::make_unique<ParsedXml>();
    parsed->end = ParseXmlText(*parsed->root, text, parsed->options);
    return parsed;
}

inline std::vector<std::string> ChildNames(const CXmlNode& node) {
    std::vector<std::string> names;
    for (const auto& child : node.GetChildren())
        names.push_back(child->GetName());
    return names;
}

// `depth` elements named n, each inside the previous one, closed or left open.
inline std::string NestedXml(std::size_t depth, bool closed) {
    std::string text;
    text.reserve(depth * 7);
    for (std::size_t i = 0; i < depth; ++i)
        text += "<n>";
    if (closed) {
        for (std::size_t i = 0; i < depth; ++i)
            text += "</n>";
    }
    return text;
}
