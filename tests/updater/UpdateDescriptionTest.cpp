/*
 * Checks that CUpdateDescription turns update XML into a record of name, version, date, address
 * and news. Each field is the entity-decoded text of the first child element of that name,
 * whatever the root element is called. Absent children give empty strings, and text that is not
 * well-formed XML gives no record. Load applies the same parsing to a file, but only to regular
 * files of at most 0x8000 bytes; missing paths, directories and named pipes yield nothing.
 */
#include "updater/UpdateDescription.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using monitor_test::TempDir;
using monitor_test::WriteFile;
using updater::CUpdateDescription;

namespace {

// A valid description padded by a comment to exactly `size` bytes.
std::string DescriptionOfSize(std::size_t size) {
    const std::string head = "<update><name>Corvane</name><version>4.1.0.10</version></update>"
                             "<!--";
    const std::string tail = "-->";
    // The filler is size minus the 68-byte head and the 3-byte tail, so 0x8000 gives 32697 'x'
    // characters; a size below 71 would wrap the unsigned subtraction. The comment follows the
    // closing root tag, so the padding relies on a trailing comment being accepted.
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// The second version element is ignored, and the &amp;, &lt; and &gt; references come back
// decoded.
TEST(UpdateDescriptionTest, TakesTheDecodedTextOfTheFirstChildOfEachName) {
    const auto record =
        CUpdateDescription::FromText("<?xml version=\"1.0\"?>\n"
                                     "<whatever>\n"
                                     "  <name>Corvane</name>\n"
                                     "  <version>4.1.0.10</version>\n"
                                     "  <version>9.9.9.9</version>\n"
                                     "  <date>2010-01-13</date>\n"
                                     "  <url>https://example.invalid/get?a=1&amp;b=2</url>\n"
                                     "  <description>Faster log &lt;and&gt; fixes</description>\n"
                                     "</whatever>\n");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, "Corvane");
    EXPECT_EQ(record->version, "4.1.0.10");
    EXPECT_EQ(record->date, "2010-01-13");
    EXPECT_EQ(record->url, "https://example.invalid/get?a=1&b=2");
    EXPECT_EQ(record->description, "Faster log <and> fixes");
}

TEST(UpdateDescriptionTest, MissingChildrenLeaveEmptyTexts) {
    const auto record = CUpdateDescription::FromText("<update><name>Corvane</name></update>");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, "Corvane");
    EXPECT_EQ(record->version, "");
    EXPECT_EQ(record->url, "");
}

TEST(UpdateDescriptionTest, TextThatIsNoXmlIsNotLoaded) {
    EXPECT_FALSE(CUpdateDescription::FromText("version 4.1.0.10"));
    // Plain text fails, and so does a closing tag that does not match its opening tag.
    EXPECT_FALSE(CUpdateDescription::FromText("<update><name>a</nam></update>"));
}

TEST(UpdateDescriptionTest, LoadsFilesUpTo32768BytesOnly) {
    const TempDir dir;
    WriteFile(dir.File("exact.xml"), DescriptionOfSize(0x8000));
    WriteFile(dir.File("over.xml"), DescriptionOfSize(0x8001));
    WriteFile(dir.File("large.xml"), DescriptionOfSize(40000));

    const auto exact = CUpdateDescription::Load(dir.File("exact.xml"));
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->version, "4.1.0.10");
    EXPECT_FALSE(CUpdateDescription::Load(dir.File("over.xml")));
    EXPECT_FALSE(CUpdateDescription::Load(dir.File("large.xml")));
}

TEST(UpdateDescriptionTest, MissingFolderAndPipeAreNotLoaded) {
    const TempDir dir;
    EXPECT_FALSE(CUpdateDescription::Load(dir.File("missing.xml")));
    EXPECT_FALSE(CUpdateDescription::Load(dir.Path()));
    // A named pipe without a writer must neither block nor load.
    ASSERT_EQ(::mkfifo(dir.File("pipe.xml").c_str(), 0600), 0);
    EXPECT_FALSE(CUpdateDescription::Load(dir.File("pipe.xml")));
}

} // namespace
