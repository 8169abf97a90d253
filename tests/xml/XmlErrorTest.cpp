// Failures: the recorded error codes and messages, the nesting bound and large inputs.

#include "XmlTestUtil.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>

namespace {

TEST(XmlErrorTest, RecordsCodeMessageAndPosition) {
    struct Case {
        const char* text;
        int code;
        const char* message;
        std::size_t position;
    };
    // Positions are byte offsets into the text. In "<a><b></c></a>", offset 8 is the c of the
    // wrong closing tag; an unterminated attribute value is reported at the end of input, offset
    // 10. Tag names compare case-sensitively, so <A> and </a> mismatch.
    const Case cases[] = {
        {"<a/ >", 1, "Element must be closed.", 2},
        {"<a></a", 2, "it must be closed with </a>", 5},
        {"<a><b></c></a>", 3, "'<b> ... </c>' is not wel-formed.", 8},
        {"<A></a>", 3, "'<A> ... </a>' is not wel-formed.", 5},
        {"<a b>", 4, "<a> attribute has error ", 3},
        {R"(<a b="open)", 4, "<a> attribute has error ", 10},
    };
    for (const Case& c : cases) {
        auto parsed = ParseXml(c.text);
        // end is an optional that is empty when parsing fails.
        EXPECT_FALSE(parsed->end) << c.text;
        const CXmlParseOptions& options = parsed->options;
        EXPECT_TRUE(options.m_errorOccurred) << c.text;
        EXPECT_EQ(options.m_errorCode, c.code) << c.text;
        EXPECT_EQ(options.m_errorMessage, c.message) << c.text;
        EXPECT_EQ(options.m_errorPosition, std::optional<std::size_t>(c.position)) << c.text;
    }
}

TEST(XmlErrorTest, FailedParseKeepsWhatWasBuilt) {
    auto parsed = ParseXml(R"(<a><x/><b k="v"></c></a>)");
    ASSERT_FALSE(parsed->end);
    // Here x and b are kept, b with its attribute, even though b's closing tag is wrong.
    EXPECT_EQ(ChildNames(*parsed->root), (std::vector<std::string>{"x", "b"}));
    EXPECT_EQ(parsed->root->FindChild("b")->AttributeValue("k"), std::optional<std::string>("v"));
}

TEST(XmlErrorTest, OnlyTheFirstErrorIsRecorded) {
    CXmlParseOptions options;
    CXmlNode root;
    EXPECT_FALSE(ParseXmlText(root, "<a/ >", options));
    EXPECT_FALSE(ParseXmlText(root, "<a b>", options));
    // The second failure leaves the first error's code, message and position in the shared options
    // untouched.
    EXPECT_EQ(options.m_errorCode, 1);
    EXPECT_EQ(options.m_errorMessage, "Element must be closed.");
    EXPECT_EQ(options.m_errorPosition, std::optional<std::size_t>(2));
}

// Input that ends inside a comment, a CDATA section, a declaration or a tag fails, and so does
// empty input, while the error fields stay unset.
TEST(XmlErrorTest, UnterminatedMarkupFailsWithoutARecord) {
    const char* texts[] = {"<a><!-- open", "<a><![CDATA[open", "<?xml version", "<a", ""};
    for (const char* text : texts) {
        auto parsed = ParseXml(text);
        EXPECT_FALSE(parsed->end) << text;
        EXPECT_FALSE(parsed->options.m_errorOccurred) << text;
        EXPECT_EQ(parsed->options.m_errorCode, 0) << text;
    }
}

// Counts the node itself as one level, so a node without children has depth 1.
std::size_t TreeDepth(const CXmlNode& node) {
    std::size_t deepest = 0;
    for (const auto& child : node.GetChildren())
        deepest = std::max(deepest, TreeDepth(*child));
    return deepest + 1;
}

TEST(XmlErrorTest, NestingUpToTheBoundIsRead) {
    const std::size_t bound = CXmlParseOptions::MAX_DEPTH;
    auto parsed = ParseXml(NestedXml(bound, true));
    ASSERT_TRUE(parsed->end);
    EXPECT_EQ(TreeDepth(*parsed->root), bound);

    // Comments inside the deepest element are no deeper element.
    std::string commented = NestedXml(bound, false) + "<!-- c --><![CDATA[d]]>";
    auto withItems = ParseXml(commented);
    EXPECT_TRUE(withItems->end);
}

TEST(XmlErrorTest, NestingBeyondTheBoundFails) {
    const std::size_t bound = CXmlParseOptions::MAX_DEPTH;
    auto parsed = ParseXml(NestedXml(bound + 1, true));
    EXPECT_FALSE(parsed->end);
    EXPECT_EQ(parsed->options.m_errorCode, CXmlParseOptions::NESTED_TOO_DEEPLY);
    EXPECT_EQ(parsed->options.m_errorMessage, "<n> is nested too deeply.");
    // bound * 3 is consistent with each opening <n> taking three bytes, which places the error at
    // the first tag past the bound.
    EXPECT_EQ(parsed->options.m_errorPosition, std::optional<std::size_t>(bound * 3));
    EXPECT_EQ(TreeDepth(*parsed->root), bound) << "the levels read so far stay";
}

// Runs `work` on a thread with a small stack, so that unbounded recursion would crash.
void RunOnSmallStack(std::size_t stackBytes, std::function<void()> work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create needs;
    // the std::function arrives through the void pointer.
    auto entry = [](void* argument) -> void* {
        (*static_cast<std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, entry, &work), 0);
    // Joining before returning keeps work, and everything it captures by reference, alive for the
    // whole run of the thread.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(XmlErrorTest, HundredThousandLevelsFailCleanlyOnASmallStack) {
    const std::string text = NestedXml(100000, true);
    // end starts engaged, so EXPECT_FALSE passes only if the parse on the thread really stored an
    // empty result.
    std::optional<std::size_t> end = 0;
    int code = 0;
    std::size_t depth = 0;
    // One mebibyte of stack for a hundred thousand levels; only a depth-bounded parser finishes.
    RunOnSmallStack(1 << 20, [&] {
        CXmlParseOptions options;
        CXmlNode root;
        end = ParseXmlText(root, text, options);
        code = options.m_errorCode;
        // TreeDepth recurses too, which the small stack bears only because the kept tree stops at
        // MAX_DEPTH.
        depth = TreeDepth(root);
    });
    EXPECT_FALSE(end);
    EXPECT_EQ(code, CXmlParseOptions::NESTED_TOO_DEEPLY);
    EXPECT_EQ(depth, static_cast<std::size_t>(CXmlParseOptions::MAX_DEPTH));
}

// Large inputs whose shapes punish work that grows with the square of the size. No timing
// is asserted; a quadratic parser would run into the test's time-out (bench_xml measures).
TEST(XmlErrorTest, LargeInputsOfAwkwardShape) {
    constexpr std::size_t size = 1 << 19;
    struct Case {
        const char* what;
        std::string text;
        bool succeeds;
    };
    // Appends whole pieces while they fit, so the text never exceeds bytes: the 14-byte sibling
    // piece fits 37449 times into 524288 bytes.
    auto repeat = [](std::string_view piece, std::size_t bytes) {
        std::string text;
        while (text.size() + piece.size() <= bytes)
            text += piece;
        return text;
    };
    // The white space and bare attribute cases end without a closing root tag and are still
    // expected to succeed.
    const Case cases[] = {
        {"many siblings", "<r>" + repeat(R"(<i a="1">v</i>)", size) + "</r>", true},
        {"long text, then many children and text runs",
         "<r>" + std::string(size / 2, ' ') + "x" + repeat("<b/>y", size / 2) + "</r>", true},
        {"white space runs between many children", "<r>" + repeat("<b/> ", size), true},
        {"many comments", "<r>" + repeat("<!--c-->", size) + "</r>", true},
        {"many bare attributes", "<r" + repeat(" a", size) + " >", true},
        {"many escapes", "<r>" + repeat("\\<", size) + "</r>", true},
        {"many references", "<r>" + repeat("&amp;", size) + "</r>", true},
        {"unterminated comment", "<r><!--" + std::string(size, '-'), false},
        {"open closing tag", "<r></" + std::string(size, 'r'), false},
        {"deep and wide", repeat("<n>", size / 2) + repeat("</n>", size / 2), false},
    };
    for (const Case& c : cases) {
        auto parsed = ParseXml(c.text);
        // Only success against failure is checked, not the kind of error.
        EXPECT_EQ(parsed->end.has_value(), c.succeeds) << c.what;
    }
}

} // namespace
