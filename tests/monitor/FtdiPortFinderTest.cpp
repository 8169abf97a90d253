/*
 * Tests CFtdiPortFinder against a fake sysfs tree built under a temporary folder, holding
 * platform, virtual and USB tty entries with vendor, product and serial number. FindFtdiPort drops
 * the last character of the identifier and compares the rest with USB device serial numbers. For a
 * matching two-channel device it returns the given device folder joined with the second tty name,
 * and otherwise nothing.
 */
#include "support/FakeSysfs.h"
#include "support/TempDir.h"

#include "monitor/FtdiPortFinder.h"

#include <gtest/gtest.h>

using monitor::CFtdiPortFinder;

class FtdiPortFinderTest : public ::testing::Test {
protected:
    monitor_test::TempDir m_dir;
    // The fake tree sits in a "sys" folder inside the temporary directory; the finder reads from
    // its root and builds paths under "/dev".
    monitor_test::FakeSysfs m_sys{std::filesystem::path(m_dir.Path()) / "sys"};
    CFtdiPortFinder m_finder{m_sys.Root(), "/dev"};
};

TEST_F(FtdiPortFinderTest, ChannelBOfTheModuleWithTheIdentifiersSerialNumberIsItsPort) {
    m_sys.AddPlatformTty("ttyS0");
    m_sys.AddVirtualTty("tty1");
    m_sys.AddUsbDevice("1-1", "0403", "6001", "A9XYZ", {"ttyUSB0"});
    m_sys.AddUsbDevice("1-2", "0403", "6010", "FT4ABC12", {"ttyUSB6", "ttyUSB7"});
    // The second tty name is empty, so this device has no tty for channel B.
    m_sys.AddUsbDevice("1-3", "0403", "6010", "FT5DEF34", {"ttyUSB8", ""});

    struct Case {
        const char* identifier;
        std::optional<std::string> port;
    };
    const Case cases[] = {
        {"FT4ABC12A", "/dev/ttyUSB7"},
        {"FT4ABC12B", "/dev/ttyUSB7"}, // the letter is dropped whatever it is
        {"FT4ABC1A", std::nullopt},    // serial numbers are compared whole
        {"FT5DEF34A", std::nullopt},   // channel B has no tty
        {"A9XYZA", std::nullopt},      // single-channel chip
        {"", std::nullopt},
        {"A", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_finder.FindFtdiPort(c.identifier), c.port) << c.identifier;
}

TEST_F(FtdiPortFinderTest, NoTreeMeansNoPort) {
    const CFtdiPortFinder nowhere(std::filesystem::path(m_dir.Path()) / "missing", "/dev");
    EXPECT_EQ(nowhere.FindFtdiPort("FT4ABC12A"), std::nullopt);
    // The fixture's own tree holds no USB device in this test, so it finds nothing either.
    EXPECT_EQ(m_finder.FindFtdiPort("FT4ABC12A"), std::nullopt);
}

TEST_F(FtdiPortFinderTest, TheDeviceFolderIsInjectable) {
    m_sys.AddUsbDevice("2-1", "0403", "6010", "FT4ABC12", {"ttyUSB2", "ttyUSB3"});
    const CFtdiPortFinder finder(m_sys.Root(), "/tmp/devices");
    // Only the folder prefix changes: the tty name is joined to "/tmp/devices" instead of "/dev".
    EXPECT_EQ(finder.FindFtdiPort("FT4ABC12A"), std::optional<std::string>("/tmp/devices/ttyUSB3"));
}
