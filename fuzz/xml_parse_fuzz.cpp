// Parses arbitrary bytes as an XML document and walks the resulting tree, checking that the
// parser's result, its error record and the tree's links agree.

#include "xml/XmlNode.h"
#include "xml/XmlParser.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Returns the depth of the subtree below `node`.
int Walk(const CXmlNode& node, int depth) {
    Check(depth <= CXmlParseOptions::MAX_DEPTH);
    for (const auto& attribute : node.GetAttributes())
        Check(attribute->GetOwner() == &node);
    if (node.GetKind() != CXmlNode::Kind::Element)
        Check(node.GetChildren().empty() && node.GetAttributes().empty());
    int deepest = depth;
    for (const auto& child : node.GetChildren()) {
        Check(child->GetParent() == &node);
        Check(!child->GetName().empty());
        Check(node.FindChild(child->GetName()) != nullptr);
        const int below = Walk(*child, depth + 1);
        deepest = below > deepest ? below : deepest;
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CXmlParseOptions options;
    CXmlNode root;
    const std::optional<std::size_t> end = ParseXmlText(root, text, options);

    if (end)
        Check(*end <= size);
    // An error is recorded only by a failing parse.
    if (options.m_errorOccurred) {
        Check(!end);
        Check(options.m_errorCode >= 1 && options.m_errorCode <= 5);
        Check(options.m_errorPosition && *options.m_errorPosition <= size);
        Check(!options.m_errorMessage.empty());
    }
    Check(root.GetParent() == nullptr);
    Walk(root, 1);

    const std::string text1 = root.CollectText();
    CXmlDisplayOptions plain;
    plain.m_useReferences = false;
    const std::string text2 = root.CollectText(plain);
    Check(text1.size() >= text2.size());
    if (!root.GetAttributes().empty()) {
        const std::string& name = root.GetAttributes().front()->GetName();
        Check(root.AttributeValue(name) == root.GetAttributes().front()->GetValue());
    }

    // A second parse into the same node must replace everything.
    CXmlParseOptions again;
    Check(ParseXmlText(root, text, again) == end);
    Check(again.m_errorCode == options.m_errorCode);
    return 0;
}
