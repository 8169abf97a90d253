/*
 * Checks the free command editor's model. CTctFreeFrame holds a frame of up to 22 bytes that can
 * be loaded from a stored entry, edited byte by byte, resized, cleared, copied to and from
 * clipboard text, and turned into a telegram. CTctFreeEntry reads and writes the name@hex entry
 * text. CTctFreeEntryList keeps a settings string array in step with added, replaced and removed
 * entries. In every frame shown, byte 2 is 0xA0 plus the frame length minus three, and the last
 * byte is the low byte of the sum from byte 2 on.
 */
#include "sending/TctFreeFrame.h"
#include "sending/TctFreeEntry.h"
#include "sending/TctFreeEntryList.h"

#include "FrameUtil.h"

#include <gtest/gtest.h>

using namespace sending;
using sendingtest::Bytes;
using sendingtest::FrameOf;

namespace {

constexpr const char* kDefaultEntry = "RD_SYS_SW_VERSION@A55AAB4B0000000000000000004B";

TEST(TctFreeFrame, LoadsTheDefaultEntryAndRecomputesTheChecksum) {
    CTctFreeFrame frame;
    frame.Load(CTctFreeEntry::Bytes(kDefaultEntry));
    EXPECT_EQ(frame.Length(), 14);
    // Load recomputes the checksum, replacing the entry's last byte with 0xAB + 0x4B = 0xF6.
    EXPECT_EQ(frame.Bytes(), (Bytes{0xA5, 0x5A, 0xAB, 0x4B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF6}));
}

TEST(TctFreeFrame, ALoadedEntryKeepsItsBytesWhateverTheLengthBefore) {
    CTctFreeFrame frame;
    frame.SetLength(13);
    Bytes entry(14, 0x11);
    entry[0] = 0xA5;
    entry[1] = 0x5A;
    // The length was 13, but loading a 14-byte entry sets length 14, keeps byte 12 as loaded and
    // rewrites byte 2 as the header for 14 bytes.
    frame.Load(entry);
    EXPECT_EQ(frame.Byte(12), 0x11); // the old checksum position
    EXPECT_EQ(frame.Byte(2), 0xAB);
}

TEST(TctFreeFrame, LengthFiveShowsOnlyTheFrameHead) {
    CTctFreeFrame frame;
    frame.SetLength(5);
    EXPECT_EQ(frame.Byte(2), 0xA2);
    std::vector<std::string> labels;
    // Label needs the length because the last position is the checksum. At length 5, position 4 is
    // Checksum rather than Param 00.
    for (int i = 0; i < frame.Length(); ++i)
        labels.push_back(CTctFreeFrame::Label(i, frame.Length()));
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "Preamble 1:", "Preamble 2:", "Header:", "Org:", "Checksum:"}));
}

TEST(TctFreeFrame, LabelsTheParameters) {
    // Parameters count from position 4 in two decimal digits, so NN is the position minus four.
    EXPECT_EQ(CTctFreeFrame::Label(4, 14), "Param 00:");
    EXPECT_EQ(CTctFreeFrame::Label(12, 14), "Param 08:");
    EXPECT_EQ(CTctFreeFrame::Label(13, 14), "Checksum:");
    EXPECT_EQ(CTctFreeFrame::Label(20, 22), "Param 16:");
    // The preambles, the header and the checksum are read-only. The org and the parameters are
    // editable.
    for (int i : {0, 1, 2, 13})
        EXPECT_TRUE(CTctFreeFrame::IsReadOnly(i, 14)) << i;
    for (int i : {3, 4, 12})
        EXPECT_FALSE(CTctFreeFrame::IsReadOnly(i, 14)) << i;
}

TEST(TctFreeFrame, LaysTheFieldsOutInTwoColumns) {
    struct SCase {
        int position;
        int labelLeft, fieldLeft, fieldRight, top;
    };
    // Positions 0 to 10 form the left column and 11 to 21 the right. Each column starts at top 50
    // with 23 units per row, so position 10 sits at 50 + 10 × 23 = 280.
    for (const SCase& c : {SCase{0, 20, 80, 130, 50}, SCase{10, 20, 80, 130, 280},
                           SCase{11, 150, 210, 250, 50}, SCase{21, 150, 210, 250, 280}}) {
        const SByteFieldGeometry g = CTctFreeFrame::Geometry(c.position);
        EXPECT_EQ(g.labelLeft, c.labelLeft) << c.position;
        EXPECT_EQ(g.labelRight, c.labelLeft + 59) << c.position;
        EXPECT_EQ(g.fieldLeft, c.fieldLeft) << c.position;
        EXPECT_EQ(g.fieldRight, c.fieldRight) << c.position;
        EXPECT_EQ(g.top, c.top) << c.position;
        EXPECT_EQ(g.height, 20);
    }
}

TEST(TctFreeFrame, ChangingTheLengthClearsTheOldChecksumAndKeepsTheRest) {
    CTctFreeFrame frame;
    frame.SetLength(6);
    frame.SetByte(3, 0x58);
    frame.RecomputeChecksum();
    EXPECT_EQ(frame.Bytes(), (Bytes{0xA5, 0x5A, 0xA3, 0x58, 0x00, 0xFB}));
    // Going from 6 to 8 bytes rewrites the header to 0xA5, zeroes the old checksum at position 5
    // and recomputes position 7 as 0xA5 + 0x58 = 0xFD.
    frame.SetLength(8);
    EXPECT_EQ(frame.Bytes(), (Bytes{0xA5, 0x5A, 0xA5, 0x58, 0x00, 0x00, 0x00, 0xFD}));
    frame.SetLength(40); // clamped
    EXPECT_EQ(frame.Length(), 22);
}

TEST(TctFreeFrame, SavesTheEntryFormat) {
    CTctFreeFrame frame;
    frame.SetLength(6);
    frame.SetBytes({0xA5, 0x5A, 0xA3, 0x58, 0x00, 0x00, 0x77, 0x77}); // past the length: ignored
    frame.RecomputeChecksum();
    const Bytes bytes = frame.Bytes();
    // Format writes the name, an @, then each byte as two uppercase hex digits with no separators.
    EXPECT_EQ(CTctFreeEntry::Format("X", bytes.data(), bytes.size()), "X@A55AA35800FB");
    // The 0x77 bytes given past length 6 were not stored either.
    EXPECT_EQ(frame.Byte(6), 0x00);
}

TEST(TctFreeFrame, ClearBytesZeroesFromTheOrgOn) {
    CTctFreeFrame frame;
    frame.Load(CTctFreeEntry::Bytes(kDefaultEntry));
    // ClearBytes keeps the preambles and the header but zeroes the org, the parameters and the
    // checksum, without recomputing it.
    frame.ClearBytes();
    EXPECT_EQ(frame.Bytes(), (Bytes{0xA5, 0x5A, 0xAB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(TctFreeFrame, ClipboardExportAndImport) {
    CTctFreeFrame frame;
    frame.SetLength(5);
    frame.SetByte(3, 0x4B);
    frame.RecomputeChecksum();
    const std::string text = frame.ClipboardText();
    // Each byte becomes one line: 0x followed by two uppercase hex digits.
    EXPECT_EQ(text, "0xA5\n0x5A\n0xA2\n0x4B\n0xED\n");

    CTctFreeFrame other;
    other.SetLength(5);
    other.ImportClipboard(text);
    EXPECT_EQ(other.Bytes(), frame.Bytes());
}

TEST(TctFreeFrame, ImportsWindowsLineEndsAndPlainDigits) {
    CTctFreeFrame frame;
    frame.SetLength(6);
    // Import accepts CRLF and a space after 0x. It then recomputes the checksum instead of taking
    // the imported 0xFF: 0xA3 + 0x58 + 0x12 = 0x10D, giving 0x0D.
    frame.ImportClipboard("0xA5\r\n0x5A\r\n0xA3\r\n0x 58\r\n0x12\r\n0xFF\r\n");
    EXPECT_EQ(frame.Bytes(), (Bytes{0xA5, 0x5A, 0xA3, 0x58, 0x12, 0x0D}));
    // Plain hex without 0x is read, the unreadable line ZZ gives 0x00, and the checksum becomes
    // 0xA3 + 0x49 = 0xEC.
    frame.ImportClipboard("A5\n5A\nA3\n49\nZZ\n");
    EXPECT_EQ(frame.Bytes(), (Bytes{0xA5, 0x5A, 0xA3, 0x49, 0x00, 0xEC}));
    // The first empty line ends the import.
    frame.ImportClipboard("A5\n5A\nA3\n11\n\n22\n");
    EXPECT_EQ(frame.Byte(3), 0x11);
    EXPECT_EQ(frame.Byte(4), 0x00);
}

TEST(TctFreeFrame, ImportNeverWritesPastTheFrame) {
    CTctFreeFrame frame;
    frame.SetLength(5);
    std::string text;
    // Sixty lines are more than any frame holds. The length stays 5, and every byte past it up to
    // SERIAL_TELEGRAM_SIZE stays zero.
    for (int i = 0; i < 60; ++i)
        text += "0x77\n";
    frame.ImportClipboard(text);
    EXPECT_EQ(frame.Length(), 5);
    EXPECT_EQ(frame.Byte(3), 0x77);
    for (int i = 5; i < TelegramStructure::SERIAL_TELEGRAM_SIZE; ++i)
        EXPECT_EQ(frame.Byte(i), 0x00) << i;
}

TEST(TctFreeFrame, AnEntryOfAnyLengthStaysInsideTheFrame) {
    CTctFreeFrame frame;
    // A hundred hex digits give fifty bytes. The frame keeps only 22, and byte 22 stays zero.
    frame.Load(CTctFreeEntry::Bytes("long@" + std::string(100, '7')));
    EXPECT_EQ(frame.Length(), 22);
    EXPECT_EQ(frame.Byte(22), 0x00);
    // A two-byte entry still yields the five-byte head: header 0xA2, org 0 and checksum 0xA2.
    frame.Load(CTctFreeEntry::Bytes("short@A55A"));
    EXPECT_EQ(frame.Length(), 5);
    EXPECT_EQ(frame.Bytes(), (Bytes{0xA5, 0x5A, 0xA2, 0x00, 0xA2}));
}

TEST(TctFreeFrame, SendsTheFrameAsEdited) {
    CTctFreeFrame frame;
    frame.Load(CTctFreeEntry::Bytes(kDefaultEntry));
    frame.SetByte(13, 0x00); // a checksum the user broke on purpose goes out as it is
    // Telegram sends the bytes as they stand, takes m_org from position 3 and marks the telegram
    // valid.
    const TelegramStructure::BasicTelegram t = frame.Telegram();
    EXPECT_EQ(t.m_kind, TelegramStructure::KIND_TCT);
    EXPECT_EQ(t.m_typeName, "TCT");
    EXPECT_EQ(t.m_org, 0x4B);
    EXPECT_EQ(t.m_valid, TRUE);
    EXPECT_EQ(FrameOf(t), (Bytes{0xA5, 0x5A, 0xAB, 0x4B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00}));
}

TEST(TctFreeEntry, ReadsNamesAndBytes) {
    EXPECT_EQ(CTctFreeEntry::Name(kDefaultEntry), "RD_SYS_SW_VERSION");
    // Without an @, the whole text is the name and there are no bytes.
    EXPECT_EQ(CTctFreeEntry::Name("no at sign"), "no at sign");
    EXPECT_EQ(CTctFreeEntry::Bytes("no at sign"), Bytes{});
    // Spaces and # between the pairs do not stop the reading.
    EXPECT_EQ(CTctFreeEntry::Bytes("n@A5 5A#A2 00"), (Bytes{0xA5, 0x5A, 0xA2, 0x00}));
    // Lowercase digits are read, and the pair G1 with its non-hex letter becomes 0xFF.
    EXPECT_EQ(CTctFreeEntry::Bytes("n@a55aG1"), (Bytes{0xA5, 0x5A, 0xFF}));
    // A lone last digit becomes a byte of its own, 0x0F.
    EXPECT_EQ(CTctFreeEntry::Bytes("n@A5F"), (Bytes{0xA5, 0x0F}));
    // Only the first @ splits name from bytes. The rest, b@A5, reads as 0xFF then 0xA5.
    EXPECT_EQ(CTctFreeEntry::Bytes("a@b@A5"), (Bytes{0xFF, 0xA5}));
    // A name containing @ cannot be stored, because that @ would be taken as the split. Spaces are
    // allowed.
    EXPECT_FALSE(CTctFreeEntry::IsStorableName("a@b"));
    EXPECT_TRUE(CTctFreeEntry::IsStorableName("RESET 2"));
}

TEST(TctFreeEntryList, KeepsTheSettingsListInStep) {
    CStringArray settings{kDefaultEntry};
    // The list works on the settings array it is given, so every change shows up in settings
    // itself.
    CTctFreeEntryList list(settings);
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"RD_SYS_SW_VERSION"}));
    EXPECT_FALSE(list.CanDelete());
    EXPECT_TRUE(list.CanSave());
    // Remove refuses while only one entry is left.
    EXPECT_FALSE(list.Remove(0)); // the last entry stays
    EXPECT_EQ(settings.size(), 1u);

    // Add appends name@hex to settings and returns the new index.
    EXPECT_EQ(list.Add("X", {0xA5, 0x5A, 0xA3, 0x58, 0x00, 0xFB}), 1u);
    EXPECT_EQ(settings[1], "X@A55AA35800FB");
    EXPECT_TRUE(list.CanDelete());

    // Replace keeps the stored name and rewrites only the hex part. An index past the end returns
    // false.
    EXPECT_TRUE(list.Replace(0, {0xA5, 0x5A, 0xA2, 0x0A, 0xAC}));
    EXPECT_EQ(settings[0], "RD_SYS_SW_VERSION@A55AA20AAC");
    EXPECT_FALSE(list.Replace(5, {}));

    // Removing entry 0 moves X into place 0.
    EXPECT_TRUE(list.Remove(0));
    EXPECT_EQ(settings, (CStringArray{"X@A55AA35800FB"}));
    EXPECT_EQ(list.Bytes(0), (Bytes{0xA5, 0x5A, 0xA3, 0x58, 0x00, 0xFB}));
    EXPECT_FALSE(list.Remove(0));
}

TEST(TctFreeEntryList, AnEmptyListOffersNothingToSave) {
    CStringArray settings;
    CTctFreeEntryList list(settings);
    EXPECT_FALSE(list.CanSave());
    EXPECT_FALSE(list.CanDelete());
    // Indexing an empty list gives an empty name and no bytes.
    EXPECT_EQ(list.Name(0), "");
    EXPECT_EQ(list.Bytes(0), Bytes{});
}

} // namespace
