// Reading a document from a file: size limit, read and parse failures.

#include "XmlTestUtil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

class XmlFileTest : public testing::Test {
protected:
    // Each test gets its own empty directory, named from the process id and the test name. It is
    // cleared first in case an earlier run left it behind, and removed again afterwards.
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                ("corvane_xml_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::string& content) {
        const std::filesystem::path path = m_dir / name;
        // Binary mode writes the content byte for byte, embedded NUL included.
        std::ofstream out(path, std::ios::binary);
        out << content;
        return path.string();
    }

    // A well-formed document of exactly `bytes` bytes.
    static std::string DocumentOfSize(std::size_t bytes) {
        // The tags take 7 bytes, so bytes must be at least 7; kMaxXmlFileSize bytes give
        // kMaxXmlFileSize - 7 characters of text.
        return "<a>" + std::string(bytes - 7, 'x') + "</a>";
    }

    std::filesystem::path m_dir;
    CXmlNode m_root;
    // Starts true, so each test can see whether ParseXmlFile cleared it.
    bool m_parseFailed = true;
};

TEST_F(XmlFileTest, ReadsAndParsesAFile) {
    const std::string path = Write("profiles.xml", "<?xml version=\"1.0\"?>\n"
                                                   "<profiles>\n"
                                                   "  <org name=\"4BS\" value=\"0x07\"/>\n"
                                                   "</profiles>\n");
    // A nonzero result means success.
    EXPECT_NE(ParseXmlFile(m_root, path, m_parseFailed), 0);
    EXPECT_FALSE(m_parseFailed);
    EXPECT_EQ(m_root.GetName(), "profiles");
    ASSERT_NE(m_root.FindChild("org"), nullptr);
    EXPECT_EQ(m_root.FindChild("org")->AttributeValue("value"), std::optional<std::string>("0x07"));
}

TEST_F(XmlFileTest, SizeLimitIsOneMebibyte) {
    const std::string largest = Write("largest.xml", DocumentOfSize(kMaxXmlFileSize));
    EXPECT_NE(ParseXmlFile(m_root, largest, m_parseFailed), 0);
    EXPECT_EQ(m_root.GetValue().size(), kMaxXmlFileSize - 7);

    const std::string tooLarge = Write("too_large.xml", DocumentOfSize(kMaxXmlFileSize + 1));
    // Reset to true, so the check below shows that the too-large file set it to false.
    m_parseFailed = true;
    EXPECT_EQ(ParseXmlFile(m_root, tooLarge, m_parseFailed), 0);
    EXPECT_FALSE(m_parseFailed) << "a file too large counts as unreadable";
}

TEST_F(XmlFileTest, UnreadableFilesAreNoParseFailure) {
    const std::string fifo = (m_dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A missing file, a directory and a named pipe with no writer all return 0 and are not counted
    // as parse failures.
    const std::string paths[] = {(m_dir / "missing.xml").string(), m_dir.string(), fifo};
    for (const std::string& path : paths) {
        m_parseFailed = true;
        EXPECT_EQ(ParseXmlFile(m_root, path, m_parseFailed), 0) << path;
        EXPECT_FALSE(m_parseFailed) << path;
    }
}

TEST_F(XmlFileTest, ParseFailureIsReported) {
    const std::string path = Write("broken.xml", "<a><b></c></a>");
    EXPECT_EQ(ParseXmlFile(m_root, path, m_parseFailed), 0);
    EXPECT_TRUE(m_parseFailed);

    CXmlParseOptions options;
    CXmlNode other;
    bool failed = false;
    // The overload taking options also records why parsing failed.
    EXPECT_EQ(ParseXmlFile(other, path, failed, options), 0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(options.m_errorCode, CXmlParseOptions::TAG_MISMATCH);

    const std::string empty = Write("empty.xml", "");
    // An empty file is read without trouble but fails to parse, unlike an unreadable one.
    EXPECT_EQ(ParseXmlFile(m_root, empty, m_parseFailed), 0);
    EXPECT_TRUE(m_parseFailed);
}

TEST_F(XmlFileTest, NulByteEndsTheFileText) {
    // The length 9 keeps the NUL in the written file. Text after it is never parsed, so the
    // mismatched </b> goes unseen and the value is just x.
    const std::string path = Write("nul.xml", std::string("<a>x\0</b>", 9));
    EXPECT_NE(ParseXmlFile(m_root, path, m_parseFailed), 0);
    EXPECT_EQ(m_root.GetValue(), "x");
}

TEST_F(XmlFileTest, DeeplyNestedFileFails) {
    const std::string path = Write("deep.xml", NestedXml(100000, true));
    CXmlParseOptions options;
    // A hundred thousand nested levels read from a file stop at the nesting bound and count as a
    // parse failure.
    EXPECT_EQ(ParseXmlFile(m_root, path, m_parseFailed, options), 0);
    EXPECT_TRUE(m_parseFailed);
    EXPECT_EQ(options.m_errorCode, CXmlParseOptions::NESTED_TOO_DEEPLY);
}

} // namespace
