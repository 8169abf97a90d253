// The site as a port of the library: Corvane's receive path reads the merged telegrams of
// all receivers, each with the time stamp of the receiver that heard it.

#include "site/port/MqttSiteDevice.h"
#include "SitePortFixture.h"
#include "linkwell/Linkwell.h"
#include "linkwell/PortSchemes.h"
#include "site/broker/SitePublisher.h"
#include "site/port/SitePortScheme.h"
#include "site/testing/TestBroker.h"
#include "support/RecordingTarget.h"
#include "support/SiteCollector.h"
#include "support/SiteTestTelegrams.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using site::CMqttSiteDevice;
using site::CSitePublisher;
using site::Eventually;
using site::TestBroker;
using TelegramStructure::BasicTelegram;

constexpr UINT kTelegramMessage = 0x8004;
constexpr UINT kErrorMessage = 0x8003;

BasicTelegram Heard(int r, DWORD n) {
    SYSTEMTIME time = site::Time(2025, 11, 10, 9, r, 0, 0);
    time.wSecond = static_cast<WORD>(n / 1000);
    time.wMilliseconds = static_cast<WORD>(n % 1000);
    return site::Sensor(0x01000000u | DWORD(r) << 8, n, time);
}

using MqttSiteDeviceTest = site::SitePortFixture;

TEST_F(MqttSiteDeviceTest, TheReceivePathGetsEveryReceiversTelegramsWithTheirTimeStamps) {
    CLinkwell link;
    ASSERT_TRUE(link.InitDevice("Serial"));
    ASSERT_TRUE(link.Open(broker.Url("hall"), nullptr)) << [&] {
        std::string text;
        link.FormatErrorMsg(link.GetError(), text);
        return text;
    }();
    testutil::RecordingTarget target;
    ASSERT_TRUE(link.StartReceivingTelegrams(&target, 10000, kTelegramMessage, kErrorMessage));

    auto north = Receiver("north");
    auto south = Receiver("south");
    constexpr DWORD kCount = 300;
    for (DWORD n = 0; n < kCount; ++n) {
        north->Publish(Heard(1, n));
        south->Publish(Heard(2, n));
    }
    ASSERT_TRUE(target.waitFor(kTelegramMessage, 2 * kCount, std::chrono::seconds(30)))
        << target.count(kTelegramMessage);
    link.StopReceivingTelegrams(TRUE);

    std::map<DWORD, DWORD> next; // per sender (one per receiver): the data expected next
    BasicTelegram telegram;
    size_t read = 0;
    while (link.GetTelegramFromBuffer(&telegram, nullptr)) {
        ++read;
        ASSERT_EQ(telegram.m_errorCode, TelegramStructure::RESULT_OK);
        const int r = static_cast<int>(telegram.m_id >> 8 & 0xFF);
        DWORD& expected = next[telegram.m_id];
        ASSERT_EQ(telegram.m_data, std::int64_t(expected)) << "receiver " << r;
        SYSTEMTIME heard = Heard(r, expected).m_time;
        heard.wDayOfWeek = 1; // 10 November 2025 was a Monday
        EXPECT_EQ(telegram.m_time, heard) << "receiver " << r;
        ++expected;
    }
    EXPECT_EQ(read, 2 * kCount);
    EXPECT_EQ(target.count(kErrorMessage), 0u);
    EXPECT_EQ(next.size(), 2u);
    EXPECT_TRUE(link.Close());
}

TEST_F(MqttSiteDeviceTest, APlainPortNameAfterwardsIsTheChosenBackEndsAgain) {
    CLinkwell link;
    ASSERT_TRUE(link.InitDevice("Serial"));
    ASSERT_TRUE(link.Open(broker.Url("hall"), nullptr));
    EXPECT_FALSE(link.Send(reinterpret_cast<const BYTE*>("x"), 1)) << "a site only receives";
    EXPECT_EQ(link.GetError(), CMqttSiteDevice::ERR_CANNOT_SEND);
    link.Close();
    EXPECT_FALSE(link.Open("/dev/corvane-no-such-port", nullptr));
    std::string text;
    link.FormatErrorMsg(link.GetError(), text);
    EXPECT_EQ(text.find("broker"), std::string::npos) << text;
}

TEST_F(MqttSiteDeviceTest, OpenTellsWhyASiteCannotBeReached) {
    CMqttSiteDevice::Limits limits;
    limits.connectWait = std::chrono::milliseconds(1500);
    const std::string away = broker.Url("hall");
    broker.Stop();
    const struct {
        std::string port;
        UINT code;
        const char* text;
    } cases[] = {
        {"mqtt://127.0.0.1:1883", CMqttSiteDevice::ERR_BAD_SITE_ADDRESS, "names no site"},
        {"mqtt://user:secret@127.0.0.1/hall", CMqttSiteDevice::ERR_BAD_SITE_ADDRESS,
         "do not belong in the site address"},
        {away, CMqttSiteDevice::ERR_NO_BROKER, "Cannot reach the broker"},
    };
    for (const auto& c : cases) {
        CMqttSiteDevice device(log.Sink(), limits);
        EXPECT_FALSE(device.Open(c.port, nullptr)) << c.port;
        const UINT code = device.GetError();
        EXPECT_EQ(code, c.code) << c.port;
        std::string text;
        device.FormatErrorMsg(code, text);
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        EXPECT_EQ(text.find("secret"), std::string::npos) << text;
        EXPECT_FALSE(device.IsDeviceOpen());
    }
}

} // namespace
