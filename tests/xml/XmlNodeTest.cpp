// Tree building: attributes, element text, escapes, references, comments, character data
// and the lookups.

#include "XmlTestUtil.h"

#include <gtest/gtest.h>

namespace {

// The end position 24 is the full length of the text, that is, just past the root's closing tag.
TEST(XmlNodeTest, AttributesQuotedUnquotedAndBareInDocumentOrder) {
    auto parsed = ParseXml(R"(<a b="1" c='2' d=3>x</a>)");
    const CXmlNode& a = *parsed->root;
    ASSERT_TRUE(parsed->end);
    EXPECT_EQ(*parsed->end, 24u);
    EXPECT_EQ(a.GetName(), "a");
    EXPECT_EQ(a.GetValue(), "x");
    ASSERT_EQ(a.GetAttributes().size(), 3u);
    const char* names[] = {"b", "c", "d"};
    const char* values[] = {"1", "2", "3"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a.GetAttributes()[i]->GetName(), names[i]);
        EXPECT_EQ(a.GetAttributes()[i]->GetValue(), values[i]);
        // Each attribute points back to the element that owns it.
        EXPECT_EQ(a.GetAttributes()[i]->GetOwner(), &a);
    }

    // An attribute with no '=' is bare and gets the empty string, which AttributeValue tells apart
    // from a missing one; the element is never closed, yet parsing still succeeds.
    auto bare = ParseXml(R"(<a e f="1">)");
    ASSERT_TRUE(bare->end);
    ASSERT_EQ(bare->root->GetAttributes().size(), 2u);
    EXPECT_EQ(bare->root->AttributeValue("e"), std::optional<std::string>(""));
    EXPECT_EQ(bare->root->AttributeValue("f"), std::optional<std::string>("1"));
}

TEST(XmlNodeTest, AttributeValues) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each text puts the attribute under test in v, and the expected value is what remains after
    // backslash escapes are removed and the five named references are decoded.
    const Case cases[] = {
        {R"(<a v="x\"y"/>)", R"(x"y)"},          // escaped quote does not end the value
        {R"(<a v='say "hi"'/>)", R"(say "hi")"}, // the other quote is plain text
        {R"(<a v="&lt;&amp;&gt;&quot;&apos;"/>)", R"(<&>"')"},
        {R"(<a v = "1" />)", "1"},                // white space around '='
        {R"(<a v=one two="2"/>)", "one"},         // unquoted ends at a space
        {R"(<a v=x\ y>)", "x y"},                 // ... unless it is escaped
        {R"(<a v=1/>)", "1/"},                    // '/' does not end an unquoted value
        {R"(<a v="  padded  "/>)", "  padded  "}, // never trimmed
        {R"(<a v="c:\\dir"/>)", R"(c:\dir)"},
        {"<a v=\"multi\nline\"/>", "multi\nline"},
    };
    for (const Case& c : cases) {
        auto parsed = ParseXml(c.text);
        // The text streamed after a failed assertion names the case, and a failure to parse stops
        // the whole test.
        ASSERT_TRUE(parsed->end) << c.text;
        EXPECT_EQ(parsed->root->AttributeValue("v"), std::optional<std::string>(c.expected))
            << c.text;
    }
}

TEST(XmlNodeTest, AttributeLookupsTellMissingFromEmptyAndFindTheFirst) {
    auto parsed = ParseXml(R"(<a empty="" dup="1" dup="2"/>)");
    const CXmlNode& a = *parsed->root;
    ASSERT_TRUE(parsed->end);
    EXPECT_EQ(a.AttributeValue("empty"), std::optional<std::string>(""));
    EXPECT_EQ(a.AttributeValue("missing"), std::nullopt);
    EXPECT_EQ(a.FindAttribute("missing"), nullptr);
    EXPECT_EQ(a.GetAttributes().size(), 3u);
    // Both copies of a repeated name are kept, and the lookup gives the first in document order,
    // which is index 1 after "empty".
    EXPECT_EQ(a.FindAttribute("dup"), a.GetAttributes()[1].get());
    EXPECT_EQ(a.AttributeValue("dup"), std::optional<std::string>("1"));
    EXPECT_EQ(a.AttributeValue("DUP"), std::nullopt) << "names are case-sensitive";
}

TEST(XmlNodeTest, ElementTextEscapesAndReferences) {
    struct Case {
        const char* text;
        const char* value;
        const char* collected; // CollectText with the default display options
    };
    // CollectText turns the characters <, >, &, " and ' back into references, so the two columns
    // differ wherever one of these appears in the value.
    const Case cases[] = {
        {"<a>x &lt; y</a>", "x < y", "x &lt; y"},
        {R"(<a>\<b\></a>)", "<b>", "&lt;b&gt;"},
        {R"(<a>c:\\dir</a>)", R"(c:\dir)", R"(c:\dir)"},
        {"<a>&quot;&apos;&gt;</a>", R"("'>)", "&quot;&apos;&gt;"},
        // Numeric and unknown references stay, and names compare with exact case.
        {"<a>&#65;&foo;&AMP;</a>", "&#65;&foo;&AMP;", "&amp;#65;&amp;foo;&amp;AMP;"},
        // Decoding moves past each reference it writes.
        {"<a>&amp;lt;</a>", "&lt;", "&amp;lt;"},
        // Escapes are removed first, then references decoded.
        {R"(<a>\&amp;</a>)", "&", "&amp;"},
        {"<a>  x  </a>", "  x  ", "  x  "},
        // An escaped '<' hides the closing tag; the text then ends inside the element.
        {R"(<a>x\</a>)", "x</a>", "x&lt;/a&gt;"},
        {R"(<a>x\)", "x", "x"},
        {"<a></a>", "", ""},
    };
    for (const Case& c : cases) {
        auto parsed = ParseXml(c.text);
        ASSERT_TRUE(parsed->end) << c.text;
        // Even when an escaped '<' looks like a closing tag, no child element is made.
        EXPECT_TRUE(parsed->root->GetChildren().empty()) << c.text;
        EXPECT_EQ(parsed->root->GetValue(), c.value) << c.text;
        EXPECT_EQ(parsed->root->CollectText(), c.collected) << c.text;
    }
}

TEST(XmlNodeTest, FirstTextRunIsTheValueAndWhiteSpaceRunsGiveWay) {
    struct Case {
        const char* text;
        const char* value;
    };
    // Text around child elements gives the value from the first run that is not all white space;
    // when every run is white space, the last run is kept, as in the fourth case.
    const Case cases[] = {
        {"<a><b/>text<c/></a>", "text"},
        {"<a>  <b/>text</a>", "text"},
        {"<a>x<b/>y<c/>z</a>", "x"},
        {"<a> <b/>\n<c/>\t</a>", "\t"}, // only white space: the last run
        {"<a>\n  <b>in b</b>\n</a>", "\n"},
    };
    for (const Case& c : cases) {
        auto parsed = ParseXml(c.text);
        ASSERT_TRUE(parsed->end) << c.text;
        EXPECT_EQ(parsed->root->GetValue(), c.value) << c.text;
    }
    auto parsed = ParseXml("<a><b/>text<c/></a>");
    // Text runs never become children: only the two elements are listed.
    EXPECT_EQ(ChildNames(*parsed->root), (std::vector<std::string>{"b", "c"}));
}

TEST(XmlNodeTest, CommentsAndCharacterDataAreChildrenInTheirPlace) {
    auto parsed = ParseXml("<a><!-- note --><b/><![CDATA[x<y&amp;\\]]><!--x--></a>");
    const CXmlNode& a = *parsed->root;
    ASSERT_TRUE(parsed->end);
    // Comments and character data become children named #COMMENT and #CDATA, in their place among
    // the elements.
    ASSERT_EQ(ChildNames(a), (std::vector<std::string>{"#COMMENT", "b", "#CDATA", "#COMMENT"}));
    const CXmlNode& comment = *a.GetChildren()[0];
    EXPECT_EQ(comment.GetKind(), CXmlNode::Kind::Comment);
    EXPECT_EQ(comment.GetValue(), " note ");
    EXPECT_EQ(comment.GetParent(), &a);
    const CXmlNode& data = *a.GetChildren()[2];
    EXPECT_EQ(data.GetKind(), CXmlNode::Kind::CharacterData);
    // Character data skips both backslash escapes and reference decoding.
    EXPECT_EQ(data.GetValue(), "x<y&amp;\\") << "taken verbatim";
    EXPECT_EQ(a.GetChildren()[1]->GetKind(), CXmlNode::Kind::Element);
    // The value of a stays empty because all of its content went into children.
    EXPECT_EQ(a.GetValue(), "");
}

TEST(XmlNodeTest, MarkupOpenersIgnoreLetterCase) {
    // Only the opener is matched without regard to case.
    auto parsed = ParseXml("<a><![cdata[one]]><![CData[two]]></a>");
    ASSERT_TRUE(parsed->end);
    ASSERT_EQ(ChildNames(*parsed->root), (std::vector<std::string>{"#CDATA", "#CDATA"}));
    EXPECT_EQ(parsed->root->GetChildren()[1]->GetValue(), "two");
}

TEST(XmlNodeTest, ItemsBeforeTheRootAreSkipped) {
    // Plain text, a processing instruction, a comment and character data before the first element
    // are all dropped, not kept as children of the root.
    auto parsed =
        ParseXml("junk\n<?xml version=\"1.0\"?>\n<!-- head -->\n<![CDATA[gone]]>\n<root>x</root>");
    ASSERT_TRUE(parsed->end);
    EXPECT_EQ(parsed->root->GetName(), "root");
    EXPECT_EQ(parsed->root->GetValue(), "x");
    EXPECT_TRUE(parsed->root->GetChildren().empty());

    // Inside an element, a processing instruction is skipped as well.
    auto inner = ParseXml("<a><?pi data?><b/></a>");
    ASSERT_TRUE(inner->end);
    EXPECT_EQ(ChildNames(*inner->root), (std::vector<std::string>{"b"}));
}

TEST(XmlNodeTest, CollectTextJoinsChildrenThenOwnValue) {
    auto parsed = ParseXml("<a>1 &lt;<b>2 &amp;</b><![CDATA[<raw>]]><!--skip--><c/></a>");
    const CXmlNode& a = *parsed->root;
    ASSERT_TRUE(parsed->end);
    // Child results come first, in order: b gives "2 &amp;", the character data gives "<raw>"
    // without references, and the comment and the empty c give nothing; a's own value "1 <" then
    // comes last, as "1 &lt;".
    EXPECT_EQ(a.CollectText(), "2 &amp;<raw>1 &lt;");

    CXmlDisplayOptions plain;
    plain.m_useReferences = false;
    // Only a's own value loses its references; the options are not handed down to the children.
    EXPECT_EQ(a.CollectText(plain), "2 &amp;<raw>1 <") << "children keep the default options";
    EXPECT_EQ(a.GetChildren()[2]->CollectText(), "") << "a comment gives nothing";
    EXPECT_EQ(a.FindChild("c")->CollectText(), "");
}

TEST(XmlNodeTest, ChildLookupsAreExactAndInDocumentOrder) {
    auto parsed = ParseXml(R"(<a><b i="1"/><c/><B/><b i="2"/></a>)");
    const CXmlNode& a = *parsed->root;
    ASSERT_TRUE(parsed->end);
    // FindChild compares names exactly and returns the first match, so "B" finds the third child,
    // not the first.
    EXPECT_EQ(a.FindChild("b"), a.GetChildren()[0].get());
    EXPECT_EQ(a.FindChild("B"), a.GetChildren()[2].get());
    EXPECT_EQ(a.FindChild("d"), nullptr);
    // FindChildren returns every match in document order, and an empty vector when there is none.
    const std::vector<CXmlNode*> bs = a.FindChildren("b");
    ASSERT_EQ(bs.size(), 2u);
    EXPECT_EQ(bs[0]->AttributeValue("i"), std::optional<std::string>("1"));
    EXPECT_EQ(bs[1]->AttributeValue("i"), std::optional<std::string>("2"));
    EXPECT_TRUE(a.FindChildren("x").empty());
}

TEST(XmlNodeTest, ResultIsThePositionAfterTheRoot) {
    auto parsed = ParseXml("<a/><b/>");
    ASSERT_TRUE(parsed->end);
    // Position 4 lies just past "<a/>"; the sibling b is never read.
    EXPECT_EQ(*parsed->end, 4u);
    EXPECT_EQ(parsed->root->GetName(), "a");

    auto closing = ParseXml("  </a><b/>");
    ASSERT_TRUE(closing->end) << "a closing tag first is no failure";
    // Position 2 is where "</a>" begins after the two spaces, and the root is left without a name.
    EXPECT_EQ(*closing->end, 2u);
    EXPECT_EQ(closing->root->GetName(), "");

    auto none = ParseXml("no element");
    // With no element at all there is no end position and the error flag stays clear, so this case
    // and a real error are told apart by m_errorOccurred.
    EXPECT_FALSE(none->end);
    EXPECT_FALSE(none->options.m_errorOccurred);
}

TEST(XmlNodeTest, TextEndingInsideElementsIsAccepted) {
    auto parsed = ParseXml("<a><b>text");
    ASSERT_TRUE(parsed->end);
    // Position 10 is the length of the text: the unclosed elements simply end there.
    EXPECT_EQ(*parsed->end, 10u);
    const CXmlNode* b = parsed->root->FindChild("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetValue(), "text");
    EXPECT_FALSE(parsed->options.m_errorOccurred);
}

TEST(XmlNodeTest, NulByteEndsTheText) {
    // The explicit length keeps the embedded NUL in the string.
    const std::string text("<a>x\0</b>", 9);
    auto parsed = ParseXml(text);
    ASSERT_TRUE(parsed->end) << "the mismatched closing tag lies after the NUL";
    // Position 4 is the NUL itself: parsing stops there, so "</b>" is never reached.
    EXPECT_EQ(*parsed->end, 4u);
    EXPECT_EQ(parsed->root->GetValue(), "x");
}

TEST(XmlNodeTest, ParsingAgainReplacesTheWholeNode) {
    CXmlNode root;
    CXmlParseOptions first;
    ASSERT_TRUE(ParseXmlText(root, R"(<a x="1">text<b/></a>)", first));
    CXmlParseOptions second;
    // The same node is parsed a second time with a fresh options record.
    ASSERT_TRUE(ParseXmlText(root, "<c>  <d/>  </c>", second));
    EXPECT_EQ(root.GetName(), "c");
    // Both text runs in c are white space, so the value is the last run, "  ".
    EXPECT_EQ(root.GetValue(), "  ") << "the old text must not survive";
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"d"}));
    EXPECT_TRUE(root.GetAttributes().empty());
    // The new children point back to the node that was reused.
    EXPECT_EQ(root.GetChildren()[0]->GetParent(), &root);
}

} // namespace
