/*
 * Exercises CProfileDocument on small profile files written to a temporary file. It covers
 * loading, selecting a profile by org, func and type, and decoding four data bytes into the
 * selected profile's linear gauges and enum texts. It also covers listing and naming orgs, funcs,
 * types and manufacturers. Decoding needs a loaded file and a selected profile. Selecting again or
 * loading again replaces the gauges. A failed lookup leaves both the selection and the output
 * arguments as they were.
 */
#include "support/ProfileFile.h"

#include "profiles/ProfileDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

class ProfileDocumentTest : public ::testing::Test {
protected:
    // Loads `text` as the whole file.
    void Load(const std::string& text) {
        // parseFailed starts as true, so the check below proves that a successful LoadFile clears
        // it.
        bool parseFailed = true;
        ASSERT_TRUE(m_doc.LoadFile(m_file.Write(text), parseFailed));
        ASSERT_FALSE(parseFailed);
    }
    // Loads one profile 07-01-01 made of the given data elements and selects it.
    void LoadProfile(const std::string& dataElements) {
        Load("<p><org value='7' name='4BS'><func value='1' name='F'><type value='1' name='T'>" +
             dataElements + "</type></func></org></p>");
        // The loaded tree holds only this profile, so selecting 7-1-1 must succeed.
        ASSERT_TRUE(m_doc.SelectProfile(7, 1, 1));
    }
    std::vector<double> Newest() const {
        std::vector<double> values;
        for (const auto& gauge : m_doc.LinearValues())
            values.push_back(gauge->History().empty() ? -1e9 : gauge->History().back());
        return values;
    }
    Strings EnumTexts() const {
        Strings texts;
        for (const auto& value : m_doc.EnumValues())
            texts.push_back(value->Value());
        return texts;
    }

    ProfileFile m_file;
    CProfileDocument m_doc;
};

// The raw value a field yields, through a linear whose scale is the identity.
TEST_F(ProfileDocumentTest, FieldsAreReadFromIdxTowardsDb0MostSignificantFirst) {
    struct Case {
        const char* attributes;
        CProfileDocument::DataBytes bytes;
        double expected;
    } const cases[] = {
        {"idx='1' size='2'", {0xAA, 0xBB, 0x12, 0x34}, 0x1234},
        {"idx='0' size='2'", {0xAA, 0xBB, 0x12, 0x34}, 0x3400},
        {"", {0xAA, 0xBB, 0x12, 0x34}, 0x34}, // idx 0, size 1
        {"idx='3'", {0xAA, 0xBB, 0x12, 0x34}, 0xAA},
        {"idx='3' size='4'", {0x01, 0x02, 0x03, 0x04}, 0x01020304},
        {"idx='2' size='3'", {0x01, 0x02, 0x03, 0x04}, 0x020304},
        {"idx='4' size='2'", {0x01, 0x02, 0x03, 0x04}, 0}, // no such byte
        {"idx='-1'", {0x01, 0x02, 0x03, 0x04}, 0},
        {"idx='2' size='5'", {0x01, 0x02, 0x03, 0x04}, 0x02}, // other sizes: one byte
        {"idx='0x2' size='02'", {0x01, 0x02, 0x03, 0x04}, 0x0203},
    };
    // idx counts bytes from DB0, the last entry of DataBytes, towards DB3, and a field runs from
    // idx down towards DB0 with its first byte most significant. So idx 1 size 2 on AA BB 12 34
    // takes 12 then 34, which gives 0x1234. idx 0 size 2 runs past DB0, the missing byte reads as
    // zero, and the result is 0x3400. idx 4 and -1 point at no byte and give 0. A size of 5 reads
    // one byte. '0x2' and '02' are read with the prefix rules, so they act as idx 2 size 2.
    for (const Case& c : cases) {
        // Each case reloads and reselects, so every gauge starts with an empty history.
        LoadProfile(std::string("<data name='F' ") + c.attributes +
                    "><linear min='0' max='1'><range min='0' max='1'/></linear></data>");
        m_doc.DecodeData(c.bytes);
        EXPECT_EQ(Newest(), std::vector<double>{c.expected}) << c.attributes;
    }
}

TEST_F(ProfileDocumentTest, LinearAndEnumValuesShiftThenMask) {
    LoadProfile("<data name='F' idx='0'>"
                "<linear min='0' max='1' mask='0x0F' shift='4'><range min='0' max='1'/></linear>"
                "<linear min='0' max='1' shift='36'><range min='0' max='1'/></linear>"
                "<enum name='E' mask='0x0F'><item value='11'>eleven</item></enum>"
                "</data>");
    // 0xAB shifted right by 4 is 0x0A, and mask 0x0F keeps 0x0A. The second gauge has no mask. The
    // enum masks without shifting, and 0xAB & 0x0F is 11.
    m_doc.DecodeData({0, 0, 0, 0xAB});
    // A shift counts modulo 32: 36 is 4.
    EXPECT_EQ(Newest(), (std::vector<double>{0x0A, 0x0A}));
    EXPECT_EQ(EnumTexts(), Strings{"eleven"});
}

TEST_F(ProfileDocumentTest, ItemsMatchByRangeByValueAndByBoth) {
    LoadProfile("<data name='F'>"
                "<enum name='zero'><item value='0'>Z</item></enum>"
                "<enum name='range'><item min='1' max='3'>R</item></enum>"
                "<enum name='both'><item min='0' max='10' value='10'>B</item></enum>"
                "<enum name='defaults'><item max='4'>never</item><item max='6'>D</item></enum>"
                "<enum name='several'><item value='5'>a</item><item min='4' max='6'>b</item>"
                "</enum>"
                "<enum name='escaped'><item value='5'>x &lt; y</item></enum>"
                "</data>");
    struct Case {
        std::uint8_t raw;
        Strings expected;
    } const cases[] = {
        {0, {"Z", "", "B", "", "", ""}},
        {1, {"", "R", "B", "", "", ""}},
        {3, {"", "R", "B", "", "", ""}},
        {4, {"", "", "B", "", "b", ""}},
        // The default minimum is 5: only an item whose maximum reaches 5 matches by range.
        {5, {"", "", "B", "D", "ab", "x &lt; y"}},
        {10, {"", "", "BB", "", "", ""}},
        {11, {"", "", "", "", "", ""}},
    };
    // An item with a value matches that raw exactly, and one with min and max matches the closed
    // range. An item with both matches on either, and its text is added once per match, so 'both'
    // gives BB at 10 and B elsewhere in 0..10. The texts of all matching items are joined in item
    // order, as 'ab' at 5. The text comes back as written, with the entity not turned into <.
    for (const Case& c : cases) {
        m_doc.DecodeData({0, 0, 0, c.raw});
        EXPECT_EQ(EnumTexts(), c.expected) << "raw " << int{c.raw};
    }
}

TEST_F(ProfileDocumentTest, ValuesFollowDocumentOrderAcrossDataElements) {
    LoadProfile("<data name='A' idx='3'>"
                "<enum name='e1'><item value='1'>one</item></enum>"
                "<linear min='0' max='255' units='V'><range min='0' max='255'/></linear></data>"
                "<data name='B' idx='2'>"
                "<linear min='255' max='0' units='C'><range min='0' max='40'/></linear>"
                "<enum name='e2'><item value='2'>two</item></enum></data>");
    ASSERT_EQ(m_doc.LinearValues().size(), 2U);
    EXPECT_EQ(m_doc.LinearValues()[0]->Name(), "A");
    EXPECT_EQ(m_doc.LinearValues()[0]->Units(), "V");
    EXPECT_EQ(m_doc.LinearValues()[1]->Name(), "B");
    EXPECT_EQ(m_doc.LinearValues()[1]->RawMinimum(), 255);
    EXPECT_EQ(m_doc.LinearValues()[1]->ScaledMaximum(), 40.0);
    // These bytes put 1 at idx 3 for A and 255 at idx 2 for B. B's descending 255..0 onto 0..40
    // turns 255 into 0. Gauges and enums each keep document order across the two data elements.
    m_doc.DecodeData({1, 255, 0, 0});
    EXPECT_EQ(Newest(), (std::vector<double>{1.0, 0.0}));
    EXPECT_EQ(EnumTexts(), (Strings{"one", ""}));
    // With 2 at idx 3 and 0 at idx 2, neither enum's value matches, so the "one" from the previous
    // decode is gone.
    m_doc.DecodeData({2, 0, 0, 0});
    EXPECT_EQ(EnumTexts(), (Strings{"", ""}));
}

TEST_F(ProfileDocumentTest, OrgFuncAndTypeNumbersMatchInEveryBase) {
    // '0x07', '7' and '07' all read as 7.
    for (const char* written : {"0x07", "7", "07"}) {
        Load(std::string("<p><org value='") + written +
             "' name='O'><func value='2' name='F'><type value='5' name='T'/></func></org></p>");
        std::string org = "-", func = "-", type = "-";
        EXPECT_TRUE(m_doc.GetProfileNames(7, 2, 5, org, func, type)) << written;
        EXPECT_EQ(org + func + type, "OFT");
    }
    // '08' is not a valid octal number and reads as 0, so this org matches 0 and not 8.
    Load("<p><org value='08' name='O'><func value='2' name='F'><type value='5' name='T'/>"
         "</func></org></p>");
    std::string org, func, type;
    EXPECT_FALSE(m_doc.GetProfileNames(8, 2, 5, org, func, type));
    EXPECT_TRUE(m_doc.GetProfileNames(0, 2, 5, org, func, type));
}

TEST_F(ProfileDocumentTest, ElementsWithoutANumberMatchNone) {
    Load("<p><manufacturer name='none'/><manufacturer id='0' name='zero'/>"
         "<org name='no value'><func value='0' name='F'><type value='0' name='T'/></func></org>"
         "</p>");
    std::string name = "kept";
    // A manufacturer without an id does not match 0: only the one with id 0 does. On a miss, the
    // out strings keep what they held.
    EXPECT_TRUE(m_doc.GetManufacturerName(0, name));
    EXPECT_EQ(name, "zero");
    name = "kept";
    EXPECT_FALSE(m_doc.GetManufacturerName(1, name));
    EXPECT_EQ(name, "kept");
    std::string org = "kept", func = "kept", type = "kept";
    EXPECT_FALSE(m_doc.GetProfileNames(0, 0, 0, org, func, type));
    EXPECT_EQ(org + func + type, "keptkeptkept");
}

TEST_F(ProfileDocumentTest, ListsGiveNamesAndValueTextsAsWritten) {
    Load("<p><org value='0x05' name='RPS'><func value='0x02' name='Rocker'>"
         "<type value='0x01' name='One'/><type value='2' name='Two'/></func></org>"
         "<manufacturer id='1' name='M'/><org value='7' name='4BS'/></p>");
    Strings names{"old"}, values{"old"};
    // Orgs come in file order, including one that has no funcs. The values are the attribute text
    // exactly as written.
    EXPECT_TRUE(m_doc.ListOrgs(names, values));
    EXPECT_EQ(names, (Strings{"RPS", "4BS"}));
    EXPECT_EQ(values, (Strings{"0x05", "7"}));
    EXPECT_TRUE(m_doc.ListFuncs("0x05", names, values));
    EXPECT_EQ(names, Strings{"Rocker"});
    EXPECT_TRUE(m_doc.ListTypes("0x05", "0x02", names, values));
    EXPECT_EQ(names, (Strings{"One", "Two"}));
    EXPECT_EQ(values, (Strings{"0x01", "2"}));
    // The value text is compared as written: "5" is not "0x05".
    EXPECT_FALSE(m_doc.ListFuncs("5", names, values));
    // A failed list leaves both outputs as they were, which here are the type names from before.
    EXPECT_EQ(names, (Strings{"One", "Two"}));
    EXPECT_FALSE(m_doc.ListTypes("0x05", "2", names, values));
    // A successful list replaces the outputs even when the result is empty, as org 7 has no funcs.
    EXPECT_TRUE(m_doc.ListFuncs("7", names, values));
    EXPECT_TRUE(names.empty());
}

TEST_F(ProfileDocumentTest, AProfileNotInTheFileKeepsThePreviousSelection) {
    LoadProfile("<data name='T'><linear min='0' max='10'><range min='0' max='1'/></linear>"
                "</data>");
    const CXmlNode* selected = m_doc.SelectedProfile();
    m_doc.DecodeData({0, 0, 0, 5});
    std::string func = "Unknown Sensor", type;
    // Type 2 is not in the file. The call fails, leaves func as it was passed, and keeps the old
    // profile with its gauge and its history.
    EXPECT_FALSE(m_doc.SelectProfile(7, 1, 2, &func, &type));
    EXPECT_EQ(func, "Unknown Sensor");
    EXPECT_EQ(m_doc.SelectedProfile(), selected);
    ASSERT_EQ(m_doc.LinearValues().size(), 1U);
    EXPECT_EQ(m_doc.LinearValues()[0]->History().size(), 1U);
    // Selecting a profile again, even the same one, starts its gauges with empty histories.
    EXPECT_TRUE(m_doc.SelectProfile(7, 1, 1, &func, &type));
    EXPECT_EQ(func + "/" + type, "F/T");
    EXPECT_TRUE(m_doc.LinearValues()[0]->History().empty());

    m_doc.ClearProfile();
    EXPECT_FALSE(m_doc.HasProfile());
    EXPECT_TRUE(m_doc.LinearValues().empty());
    EXPECT_TRUE(m_doc.DecodeData({1, 2, 3, 4})); // nothing selected: nothing to do
}

TEST_F(ProfileDocumentTest, ALinearWithoutRangeShowsItsRawScale) {
    LoadProfile("<data name='T'><linear min='0' max='100'/><linear/></data>");
    // Without a range, the scaled scale is the raw one. So raw 42 shows as 42, and the scaled
    // maximum equals max='100'. A linear without attributes has a scaled maximum of 0.
    m_doc.DecodeData({0, 0, 0, 42});
    ASSERT_EQ(m_doc.LinearValues().size(), 2U);
    EXPECT_EQ(m_doc.LinearValues()[0]->History().back(), 42.0);
    EXPECT_EQ(m_doc.LinearValues()[0]->ScaledMaximum(), 100.0);
    EXPECT_EQ(m_doc.LinearValues()[1]->ScaledMaximum(), 0.0);
}

TEST_F(ProfileDocumentTest, LoadingAgainDropsTheSelectionOfTheOldTree) {
    LoadProfile("<data name='T'><linear min='0' max='1'/></data>");
    // Loading another file drops the selection made in the old one along with its gauges, and
    // decoding then has nothing to do.
    Load("<p><org value='7' name='other'/></p>");
    EXPECT_FALSE(m_doc.HasProfile());
    EXPECT_TRUE(m_doc.LinearValues().empty());
    EXPECT_TRUE(m_doc.DecodeData({1, 2, 3, 4}));
}

TEST_F(ProfileDocumentTest, LoadFailuresTellAMissingOrLargeFileFromAnUnparsableOne) {
    bool parseFailed = true;
    // A missing file and a file over the size limit both fail without setting parseFailed. Only
    // text that cannot be parsed sets it.
    EXPECT_FALSE(m_doc.LoadFile((m_file.Folder() / "none.xml").string(), parseFailed));
    EXPECT_FALSE(parseFailed);

    parseFailed = false;
    EXPECT_FALSE(m_doc.LoadFile(m_file.Write("<p><org></func></p>", "bad.xml"), parseFailed));
    EXPECT_TRUE(parseFailed);

    // Exactly 1 MiB is read; one byte more is refused before parsing.
    const std::string head = "<p><org value='7' name='big'/>";
    // The head, the padding and the four characters of </p> add up to exactly 0x100000 bytes.
    std::string text = head + std::string(0x100000 - head.size() - 4, ' ') + "</p>";
    ASSERT_EQ(text.size(), 0x100000U);
    parseFailed = true;
    EXPECT_TRUE(m_doc.LoadFile(m_file.Write(text, "exact.xml"), parseFailed));
    Strings names, values;
    m_doc.ListOrgs(names, values);
    EXPECT_EQ(names, Strings{"big"});
    text += ' ';
    parseFailed = true;
    EXPECT_FALSE(m_doc.LoadFile(m_file.Write(text, "over.xml"), parseFailed));
    EXPECT_FALSE(parseFailed);
}

} // namespace
