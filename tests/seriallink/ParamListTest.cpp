/*
 * Tests CParamList, the list back ends fill in EnumParam. A parameter added with a typed value is
 * read back by name through typed getters and keeps a type tag chosen by that value's type.
 * SetParam rewrites the stored bits but never the tag. Missing names read as zero and ignore
 * writes, and with duplicate names only the first is reachable by name.
 */
#include "linkwell/ParamList.h"

#include <gtest/gtest.h>

namespace {

class ParamListTest : public testing::Test {
protected:
    void SetUp() override {
        // AddParam returns the new parameter, so allowed values and a description can be attached
        // to it.
        CParam* baud = list.AddParam("Baud Rate", DWORD{9600});
        // A null text is stored as an empty string, as the test of the allowed texts shows.
        baud->AddValue(DWORD{9600}, nullptr);
        baud->AddValue(DWORD{57600}, "fast");
        list.AddParam("Data Bits", BYTE{8});
        list.AddParam("Parity", BYTE{0});
        // The int literal gives this parameter tag 4, and it is read back with GetBOOL.
        list.AddParam("Use Overlapped", 1)->SetDescription("non-blocking");
        list.AddParam("Ratio", 0.5f);
        list.AddParam("Word", WORD{0x1234});
    }
    CParamList list;
};

TEST_F(ParamListTest, ReadsValuesByNameAndType) {
    EXPECT_EQ(list.GetDWORD("Baud Rate"), 9600u);
    EXPECT_EQ(list.GetBYTE("Data Bits"), 8);
    EXPECT_EQ(list.GetBOOL("Use Overlapped"), 1);
    EXPECT_FLOAT_EQ(list.GetFloat("Ratio"), 0.5f);
    EXPECT_EQ(list.GetWORD("Word"), 0x1234);
    // Reading a WORD as a DWORD gives 0x1234 with the upper bytes zero.
    EXPECT_EQ(list.GetDWORD("Word"), 0x1234u) << "narrow values zero the upper bytes";

    list.SetParam("Baud Rate", DWORD{57600});
    EXPECT_EQ(list.GetDWORD("Baud Rate"), 57600u);
}

TEST_F(ParamListTest, TypeTagsAndAllowedValues) {
    const CParam* baud = list.Find("Baud Rate");
    ASSERT_NE(baud, nullptr);
    // The tags follow the type given to AddParam: DWORD 1, WORD 2, BYTE 3, int 4, float 5.
    EXPECT_EQ(baud->GetType(), 1u);
    EXPECT_EQ(list.Find("Word")->GetType(), 2u);
    EXPECT_EQ(list.Find("Data Bits")->GetType(), 3u);
    EXPECT_EQ(list.Find("Use Overlapped")->GetType(), 4u);
    EXPECT_EQ(list.Find("Ratio")->GetType(), 5u);
    EXPECT_EQ(baud->GetAllowedValues(), (std::vector<DWORD>{9600, 57600}));
    EXPECT_EQ(baud->GetAllowedTexts(), (std::vector<std::string>{"", "fast"}));
    EXPECT_EQ(list.Find("Use Overlapped")->GetDescription(), "non-blocking");
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_EQ(list.GetAt(0), baud);
    // An index equal to the count returns nullptr.
    EXPECT_EQ(list.GetAt(6), nullptr);
}

TEST_F(ParamListTest, MissingNamesReadZeroAndIgnoreWrites) {
    EXPECT_EQ(list.GetDWORD("Missing"), 0u);
    EXPECT_EQ(list.GetFloat("Missing"), 0.0f);
    list.SetParam("Missing", DWORD{5});
    EXPECT_EQ(list.GetCount(), 6);
    // A name that differs only in case is not found.
    EXPECT_EQ(list.GetDWORD("baud rate"), 0u) << "names compare case-sensitively";
}

TEST_F(ParamListTest, ValuesAreReinterpretedBitByBit) {
    list.SetParam("Parity", 2);
    EXPECT_EQ(list.GetBYTE("Parity"), 2);
    EXPECT_EQ(list.Find("Parity")->GetType(), 3u) << "SetParam keeps the type tag";
    // 0x3F800000 is the IEEE-754 single-precision bit pattern of 1.0f, so the float getter reads
    // 1.0.
    list.SetParam("Ratio", DWORD{0x3F800000});
    EXPECT_FLOAT_EQ(list.GetFloat("Ratio"), 1.0f);
}

TEST_F(ParamListTest, DuplicateNamesReachOnlyTheFirst) {
    // The duplicate is appended at index 6, behind the six parameters from SetUp.
    list.AddParam("Baud Rate", DWORD{1200});
    EXPECT_EQ(list.GetDWORD("Baud Rate"), 9600u);
    list.SetParam("Baud Rate", DWORD{19200});
    EXPECT_EQ(list.GetAt(0)->GetValue().dwordValue, 19200u);
    EXPECT_EQ(list.GetAt(6)->GetValue().dwordValue, 1200u);
}

} // namespace
