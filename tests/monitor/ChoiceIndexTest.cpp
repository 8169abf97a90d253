/*
 * Parameterised test for monitor::ApplyChoiceIndex. Each case builds a radio telegram with id
 * 0x00123456, the case's org, status and data, and type name "RPS". It then applies the function
 * and checks the org and type name it leaves behind. With org 5, status and data pick the choice
 * index and product text; the org 7 and org 6 cases come back unchanged.
 */
#include "monitor/ChoiceIndex.h"

#include "support/MonitorFakes.h"

#include <gtest/gtest.h>

namespace {

// choice is the org expected after the call; typeName is the product text expected.
struct ChoiceCase {
    BYTE status;
    DWORD data;
    int org;
    BYTE choice;
    const char* typeName;
};

class ChoiceIndex : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceIndex, StatusAndDataGiveIndexAndProductText) {
    const ChoiceCase& c = GetParam();
    auto t = monitortest::Radio(0x00123456, c.org, c.status, c.data, 0, "RPS");
    monitor::ApplyChoiceIndex(t);
    EXPECT_EQ(t.m_org, c.choice);
    EXPECT_EQ(t.m_typeName, c.typeName);
}

// For example, status 0x20 gives index 4: data with d = 1 gives the bare "U2S", d = 6 or 7 gives
// "U2S-WHG40", and the status 0x21 and 0x3F cases add a trailing "#".
INSTANTIATE_TEST_SUITE_P(Cases, ChoiceIndex,
                         testing::Values(ChoiceCase{0x00, 0x70000000, 5, 2, "U1S-KBX61"},
                                         ChoiceCase{0x10, 0x50000000, 5, 1, "T1S-KBX61"},
                                         ChoiceCase{0x30, 0x30000000, 5, 3, "T2S-KBX62"},
                                         ChoiceCase{0x20, 0x00000000, 5, 4, "U2S-KBX62"},
                                         ChoiceCase{0x20, 0x70000000, 5, 4, "U2S-KBX62"}, // d = 3
                                         ChoiceCase{0x20, 0xC0000000, 5, 4, "U2S-WHG40"}, // d = 6
                                         ChoiceCase{0x20, 0xF0000000, 5, 4, "U2S-WHG40"}, // d = 7
                                         ChoiceCase{0x20, 0x20000000, 5, 4, "U2S"},       // d = 1
                                         ChoiceCase{0x21, 0xC0000000, 5, 4, "U2S-WHG40#"},
                                         ChoiceCase{0x3F, 0x30000000, 5, 3, "T2S-KBX62#"},
                                         // Only switch telegrams are touched.
                                         ChoiceCase{0x30, 0x30000000, 7, 7, "RPS"},
                                         ChoiceCase{0x01, 0xC0000000, 6, 6, "RPS"}));

} // namespace
