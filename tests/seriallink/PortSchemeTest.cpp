// Port names with a registered scheme bring their own back end; a relaying back end's time
// stamps are kept.

#include "FakeDevice.h"
#include "linkwell/Linkwell.h"
#include "linkwell/PortSchemes.h"
#include "support/RecordingTarget.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using TelegramStructure::BasicTelegram;

// A fake that stands for a relay of frames heard elsewhere: it reports a fixed time.
class RelayDevice : public CFakeDevice {
public:
    explicit RelayDevice(SYSTEMTIME heard) : m_heard(heard) {}
    // Always reports the fixed time, so a telegram's m_time can be compared with it.
    BOOL GetRelayedFrameTime(SYSTEMTIME* time) override {
        *time = m_heard;
        return TRUE;
    }

private:
    SYSTEMTIME m_heard;
};

std::vector<BYTE> RadioFrame() {
    // The last byte is the low byte of the sum of bytes 2 onward, so the frame is built consistent
    // whatever its data.
    std::vector<BYTE> f{0xA5, 0x5A, 0x0B, 0x07, 1, 2, 3, 4, 0x01, 0x80, 0xA1, 0xB2, 0x00};
    unsigned sum = 0;
    for (size_t i = 2; i < f.size(); ++i)
        sum += f[i];
    f.push_back(static_cast<BYTE>(sum));
    return f;
}

class PortSchemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(linkwell::RegisterPortScheme("Relay", [this]() {
            ++created;
            auto device = std::make_unique<RelayDevice>(heard);
            last = device.get();
            return device;
        }));
    }
    void TearDown() override { linkwell::UnregisterPortScheme("relay"); }

    SYSTEMTIME heard{2026, 1, 5, 2, 3, 4, 5, 678};
    std::atomic<int> created{0};
    RelayDevice* last = nullptr;
};

TEST_F(PortSchemeTest, APortOfTheSchemeOpensOnItsOwnBackEndAndAPlainNameReturns) {
    CLinkwell link;
    auto chosen = std::make_unique<CFakeDevice>();
    CFakeDevice* fake = chosen.get();
    ASSERT_TRUE(link.AttachDevice(std::move(chosen)));

    // A port with the scheme opens on a freshly created back end, while the attached fake stays
    // closed.
    EXPECT_TRUE(link.Open("RELAY://site-a", nullptr));
    EXPECT_EQ(created, 1);
    EXPECT_FALSE(fake->IsDeviceOpen()) << "the chosen back end stays closed, set aside";
    link.Close();

    // After Close, a plain name goes to the attached fake again, and the factory is not called a
    // second time.
    EXPECT_TRUE(link.Open("fake0", nullptr));
    EXPECT_TRUE(fake->IsDeviceOpen()) << "a plain port name is the chosen back end's again";
    EXPECT_EQ(created, 1);
    link.Close();
}

TEST_F(PortSchemeTest, UnknownSchemesAndPlainNamesStayWithTheChosenBackEnd) {
    CLinkwell link;
    auto chosen = std::make_unique<CFakeDevice>();
    CFakeDevice* fake = chosen.get();
    ASSERT_TRUE(link.AttachDevice(std::move(chosen)));
    // None of these is the registered scheme followed by "://": another scheme, a single slash, an
    // empty scheme, a bare name. All of them open on the attached fake.
    for (const char* port : {"other://x", "relay:/x", "://x", "relay"}) {
        EXPECT_TRUE(link.Open(port, nullptr)) << port;
        EXPECT_TRUE(fake->IsDeviceOpen()) << port;
        link.Close();
    }
    EXPECT_EQ(created, 0);
    // Registration refuses an empty scheme name and a null factory.
    EXPECT_FALSE(linkwell::RegisterPortScheme("", [] { return std::unique_ptr<CDeviceBase>(); }));
    EXPECT_FALSE(linkwell::RegisterPortScheme("x", nullptr));
}

TEST_F(PortSchemeTest, TelegramsKeepTheTimeTheRelayReports) {
    CLinkwell link;
    // No device is attached; a port with the scheme is enough to open the link.
    ASSERT_TRUE(link.Open("relay://site-a", nullptr));
    ASSERT_NE(last, nullptr);
    testutil::RecordingTarget target;
    ASSERT_TRUE(link.StartReceivingTelegrams(&target, 100, 0x8004, 0x8003));
    last->Feed(RadioFrame());
    ASSERT_TRUE(target.waitFor(0x8004, 1));
    link.StopReceivingTelegrams(TRUE);
    BasicTelegram telegram;
    ASSERT_TRUE(link.GetTelegramFromBuffer(&telegram, nullptr));
    // The telegram carries the time the relay reported, not the time it was received.
    EXPECT_EQ(telegram.m_time, heard);
    EXPECT_EQ(telegram.m_id, 0x0180A1B2u);
}

} // namespace
