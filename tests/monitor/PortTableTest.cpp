/*
 * Tests the port list behind the connection combo box. CPortTable::Refresh takes the listed port
 * names, the detected USB identifiers and a function mapping an identifier to its port. It keeps
 * what is known of ports still listed, in their old order, appends new ones, drops the rest unless
 * they were typed in, and ignores identifiers whose port is not listed. ComboText joins port,
 * identifier and module with " - ", leaving out empty parts. SelectionFor maps a stored combo text
 * back to an index.
 */
#include "monitor/PortTable.h"

#include <gtest/gtest.h>

using monitor::CPortTable;

namespace {

// No identifier maps to any port.
std::optional<std::string> NoUsbPort(const std::string&) {
    return std::nullopt;
}

} // namespace

// Each empty part is left out along with its " - " separator.
TEST(PortTableTest, ComboTextsCarryTheIdentifierAndTheModuleWhenKnown) {
    struct Case {
        const char* usbId;
        const char* module;
        const char* text;
    };
    const Case cases[] = {
        {"", "", "/dev/ttyUSB7"},
        {"FT4ABC12A", "", "/dev/ttyUSB7 - FT4ABC12A"},
        {"", "Receiver", "/dev/ttyUSB7 - Receiver"},
        {"FT4ABC12A", "Transceiver", "/dev/ttyUSB7 - FT4ABC12A - Transceiver"},
    };
    for (const Case& c : cases) {
        monitor::PortEntry entry;
        entry.m_port = "/dev/ttyUSB7";
        entry.m_usbId = c.usbId;
        entry.m_module = c.module;
        EXPECT_EQ(CPortTable::ComboText(entry), c.text);
    }
}

TEST(PortTableTest, ARefreshKeepsWhatIsKnownOfPortsStillThereAndDropsTheOthers) {
    CPortTable table;
    table.Refresh({"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB7"}, {"FT4ABC12A"},
                  [](const std::string& id) -> std::optional<std::string> {
                      return id == "FT4ABC12A" ? std::optional<std::string>("/dev/ttyUSB7")
                                               : std::nullopt;
                  });
    ASSERT_EQ(table.ComboTexts(),
              (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB7 - FT4ABC12A"}));
    // A module word set on the entry, which later refreshes must keep.
    table.Entry(1).m_module = "Receiver";

    // ttyS0 went, ttyACM0 came; the module unplugged from the listing keeps its identifier
    // on the record, as the port stays.
    table.Refresh({"/dev/ttyUSB0", "/dev/ttyUSB7", "/dev/ttyACM0"}, {}, NoUsbPort);
    // ttyUSB0 and ttyUSB7 keep their places and what was known of them; the new ttyACM0 is
    // appended at the end.
    EXPECT_EQ(table.ComboTexts(),
              (std::vector<std::string>{"/dev/ttyUSB0 - Receiver", "/dev/ttyUSB7 - FT4ABC12A",
                                        "/dev/ttyACM0"}));
    for (const monitor::PortEntry& entry : table.Entries())
        EXPECT_TRUE(entry.m_bSeen);

    // An identifier whose port is not listed changes nothing.
    table.Refresh({"/dev/ttyUSB0"}, {"FT9ZZZZZA"},
                  [](const std::string&) { return std::optional<std::string>("/dev/ttyUSB9"); });
    EXPECT_EQ(table.ComboTexts(), (std::vector<std::string>{"/dev/ttyUSB0 - Receiver"}));
}

TEST(PortTableTest, TypedPortsStayAndNewPortsAreAppended) {
    CPortTable table;
    table.Refresh({"/dev/ttyS0"}, {}, NoUsbPort);
    // A typed name not yet in the table is appended and its index returned; a name already there
    // returns its existing index; an empty name returns nothing.
    EXPECT_EQ(table.RememberTypedPort("/tmp/corvane-sim"), std::optional<std::size_t>(1));
    EXPECT_EQ(table.RememberTypedPort("/dev/ttyS0"), std::optional<std::size_t>(0));
    EXPECT_EQ(table.RememberTypedPort(""), std::nullopt);
    table.Refresh({"/dev/ttyS0", "/dev/ttyUSB0"}, {}, NoUsbPort);
    EXPECT_EQ(table.ComboTexts(),
              (std::vector<std::string>{"/dev/ttyS0", "/tmp/corvane-sim", "/dev/ttyUSB0"}));
    // An empty listing keeps both typed ports (ttyS0 was listed and also typed) and drops the
    // untyped ttyUSB0.
    table.Refresh({}, {}, NoUsbPort);
    EXPECT_EQ(table.ComboTexts(),
              (std::vector<std::string>{"/dev/ttyS0", "/tmp/corvane-sim"})); // typed twice
}

TEST(PortTableTest, TheSelectionFollowsTheStoredTextThenItsPortElseTheFirstEntry) {
    CPortTable table;
    // An empty table has nothing to select.
    EXPECT_EQ(table.SelectionFor("/dev/ttyUSB0"), std::nullopt);
    table.Refresh({"/dev/ttyS0", "/dev/ttyUSB1", "/dev/ttyUSB10"}, {}, NoUsbPort);
    table.Entry(2).m_module = "Transceiver";
    struct Case {
        const char* stored;
        std::size_t selected;
    };
    // The exact text is matched first, then its port part, and otherwise index 0. ttyUSB1 and
    // ttyUSB10 both being present checks that a port is not matched by prefix.
    const Case cases[] = {
        {"/dev/ttyUSB1", 1},
        {"/dev/ttyUSB10 - Transceiver", 2},
        {"/dev/ttyUSB10", 2},
        {"/dev/ttyUSB3", 0}, // vanished
        {"/dev/ttyUSB3 - Receiver", 0},
        // Selected after a detection, stored, and the program started again: the port's
        // text has no module word yet.
        {"/dev/ttyUSB1 - FT4ABC12A - Transceiver", 1},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.SelectionFor(c.stored), std::optional<std::size_t>(c.selected)) << c.stored;
}
