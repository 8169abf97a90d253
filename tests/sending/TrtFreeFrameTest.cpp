/*
 * Checks CTrtFreeFrame, the editable TRT frame behind the TRT free dialog. It has nine byte fields
 * and a chosen type that sets the org byte. It also gives a hex preview and a Build that makes a
 * telegram from the same bytes. The tests tie the preview to the built frame and fix which fields
 * a type switch clears or keeps.
 */
#include "sending/TrtFreeFrame.h"

#include "FrameUtil.h"

#include <gtest/gtest.h>

using namespace sending;
using sendingtest::Bytes;
using sendingtest::FrameOf;

namespace {

// Fields 6 and 7 land in frame bytes 10 and 11, the low ID bytes, so m_id reads 0x1234. The
// checksum C0 is the low byte of 6B+06+09+12+34, summed from the header on.
TEST(TrtFreeFrame, PreviewsExactlyTheFrameItSends) {
    CTrtFreeFrame frame;
    frame.SetType(CTrtFreeFrame::T1BS);
    frame.SetField(0, 0x09);
    frame.SetField(6, 0x12);
    frame.SetField(7, 0x34);
    EXPECT_EQ(frame.Preview(), "A5 5A 6B 06 09 00 00 00 00 00 12 34 00 C0 ");
    const auto& t = frame.Build();
    EXPECT_EQ(FrameOf(t), (Bytes{0xA5, 0x5A, 0x6B, 0x06, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x12,
                                 0x34, 0x00, 0xC0}));
    EXPECT_EQ(t.m_kind, TelegramStructure::KIND_TRT);
    EXPECT_EQ(t.m_id, 0x1234u);
    EXPECT_EQ(t.m_typeName, "1BS-SNV85");
}

// With nothing edited, the checksum is just 6B+05 = 70.
TEST(TrtFreeFrame, OpensAsAnEmptyRpsTelegram) {
    CTrtFreeFrame frame;
    EXPECT_EQ(frame.Type(), CTrtFreeFrame::RPS);
    EXPECT_EQ(frame.Preview(), "A5 5A 6B 05 00 00 00 00 00 00 00 00 00 70 ");
}

// Field 0 and the status field at 0x30 each give 6B+05+30+30 = D0, and the status value also picks
// the type name.
TEST(TrtFreeFrame, TheStatusByteGoesOutAsEditedAndNamesTheType) {
    CTrtFreeFrame frame;
    frame.SetField(0, 0x30);
    frame.SetField(CTrtFreeFrame::kStatusField, 0x30);
    EXPECT_EQ(frame.Preview(), "A5 5A 6B 05 30 00 00 00 00 00 00 00 30 D0 ");
    EXPECT_EQ(frame.Build().m_typeName, "RPS-KBX6x");
    // Lowering the status again is not kept back by the earlier value.
    frame.SetField(CTrtFreeFrame::kStatusField, 0x00);
    EXPECT_EQ(frame.Preview(), "A5 5A 6B 05 30 00 00 00 00 00 00 00 00 A0 ");
}

// Going from 4BS to RPS zeroes fields 1 to 3 but keeps field 0 and fields 4 to 8, so the sum drops
// from 9F to 94. Going to a wider type again neither restores nor clears anything.
TEST(TrtFreeFrame, SwitchingToAOneDataByteTypeClearsDataBytesTwoToZero) {
    CTrtFreeFrame frame;
    frame.SetType(CTrtFreeFrame::T4BS);
    for (int k = 0; k < CTrtFreeFrame::kFieldCount; ++k)
        frame.SetField(k, static_cast<BYTE>(k + 1));
    EXPECT_EQ(frame.Preview(), "A5 5A 6B 07 01 02 03 04 05 06 07 08 09 9F ");
    frame.SetType(CTrtFreeFrame::RPS);
    EXPECT_EQ(frame.Preview(), "A5 5A 6B 05 01 00 00 00 05 06 07 08 09 94 ");
    frame.SetType(CTrtFreeFrame::T6DT);
    EXPECT_EQ(frame.Build().m_org, 10);
    EXPECT_EQ(frame.Field(4), 0x05);
}

// With 6DT the org byte is 0x0A and all eight fields before the status go out as they are, but
// only fields 6 and 7 make up the ID.
TEST(TrtFreeFrame, SixDataBytesWithATwoByteId) {
    CTrtFreeFrame frame;
    frame.SetType(CTrtFreeFrame::T6DT);
    for (int k = 0; k < 8; ++k)
        frame.SetField(k, static_cast<BYTE>(0x10 * (k + 1)));
    const Bytes built = FrameOf(frame.Build());
    EXPECT_EQ(Bytes(built.begin() + 3, built.begin() + 12),
              (Bytes{0x0A, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80}));
    EXPECT_EQ(frame.Build().m_id, 0x7080u);
}

// Clear zeroes every field but the org stays 08, so the checksum is 6B+08 = 73.
TEST(TrtFreeFrame, ClearKeepsTheType) {
    CTrtFreeFrame frame;
    frame.SetType(CTrtFreeFrame::CREC);
    frame.SetField(0, 0xAA);
    frame.SetField(8, 0x0F);
    frame.Clear();
    EXPECT_EQ(frame.Type(), CTrtFreeFrame::CREC);
    EXPECT_EQ(frame.Preview(), "A5 5A 6B 08 00 00 00 00 00 00 00 00 00 73 ");
}

// For RPS, 1BS and CREC, fields 1 to 3 are locked, while 4BS and 6DT let every field be edited.
// Labels shift with the type, so field 0 is data byte 3 or data byte 5.
TEST(TrtFreeFrame, LabelsAndEditableFieldsByType) {
    EXPECT_EQ(CTrtFreeFrame::TypeNames(),
              (std::vector<std::string>{"RPS", "1BS", "4BS", "CREC", "6DT"}));
    const std::vector<BYTE> orgs{5, 6, 7, 8, 10};
    for (int type = 0; type < 5; ++type)
        EXPECT_EQ(CTrtFreeFrame::Org(type), orgs[type]);
    EXPECT_EQ(CTrtFreeFrame::Labels(CTrtFreeFrame::RPS)[0], "Data Byte 3:");
    EXPECT_EQ(CTrtFreeFrame::Labels(CTrtFreeFrame::RPS)[7], "ID Byte 0:");
    EXPECT_EQ(CTrtFreeFrame::Labels(CTrtFreeFrame::T6DT)[0], "Data Byte 5:");
    EXPECT_EQ(CTrtFreeFrame::Labels(CTrtFreeFrame::T6DT)[6], "ID Byte 1:");
    const std::array<bool, 9> one{true, false, false, false, true, true, true, true, true};
    for (int type : {CTrtFreeFrame::RPS, CTrtFreeFrame::T1BS, CTrtFreeFrame::CREC})
        EXPECT_EQ(CTrtFreeFrame::Editable(type), one) << type;
    std::array<bool, 9> all;
    all.fill(true);
    EXPECT_EQ(CTrtFreeFrame::Editable(CTrtFreeFrame::T4BS), all);
    EXPECT_EQ(CTrtFreeFrame::Editable(CTrtFreeFrame::T6DT), all);
}

} // namespace
