// The profile file shipped with the viewer decodes what the module simulator's devices send.

#include "profiles/ProfileDocument.h"

#include "linkwell/BasicTelegram.h"
#include "modulesim/FrameBuilder.h"
#include "modulesim/VirtualSender.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ShippedProfilesTest : public ::testing::Test {
protected:
    // SHIPPED_PROFILES is the path of the profile file shipped with the viewer, and each test
    // loads it anew.
    void SetUp() override {
        bool parseFailed = true;
        ASSERT_TRUE(m_doc.LoadFile(SHIPPED_PROFILES, parseFailed));
    }
    // Splits a data word into DB3..DB0, most significant first, which is the order DecodeData
    // takes.
    static CProfileDocument::DataBytes BytesOf(DWORD data) {
        return {static_cast<std::uint8_t>(data >> 24), static_cast<std::uint8_t>(data >> 16),
                static_cast<std::uint8_t>(data >> 8), static_cast<std::uint8_t>(data)};
    }
    // If the profile has fewer enums than asked for, at() throws and the test fails.
    std::string EnumText(std::size_t i) const { return m_doc.EnumValues().at(i)->Value(); }

    CProfileDocument m_doc;
};

TEST_F(ShippedProfilesTest, TheSimulatorsTemperatureSensorIsKnownWithItsManufacturer) {
    std::string org, func, type, manufacturer;
    ASSERT_TRUE(m_doc.GetProfileNames(TelegramStructure::ORG_4BS,
                                      modulesim::device::TEMPERATURE_FUNC,
                                      modulesim::device::TEMPERATURE_TYPE, org, func, type));
    EXPECT_EQ(func, "Temperature Sensor");
    EXPECT_EQ(type, "Range 0 to +40 °C");
    ASSERT_TRUE(
        m_doc.GetManufacturerName(modulesim::device::TEMPERATURE_MANUFACTURER, manufacturer));
    EXPECT_EQ(manufacturer, "Halvora");
}

TEST_F(ShippedProfilesTest, TemperatureDataBecomesTheDegreesTheSimulatorSent) {
    ASSERT_TRUE(m_doc.SelectProfile(7, 2, 5));
    ASSERT_EQ(m_doc.LinearValues().size(), 1U);
    const CLinearValue& gauge = *m_doc.LinearValues()[0];
    EXPECT_EQ(gauge.Units(), "°C");
    // Every raw temperature byte is placed above the simulator's fixed DB0 and decoded. The gauge
    // must agree with the simulator's own conversion within 1e-4.
    for (DWORD raw = 0; raw <= 255; ++raw) {
        const modulesim::RadioTelegram sent{
            TelegramStructure::ORG_4BS, (raw << 8) | modulesim::device::TEMPERATURE_DB0, 0x1234, 0};
        m_doc.DecodeData(BytesOf(sent.data));
        EXPECT_NEAR(gauge.History().back(), modulesim::VirtualSender::temperatureOf(sent), 1e-4)
            << "raw " << raw;
    }
    // The first enum tells data from teach-in, and the last decode above was a data telegram.
    EXPECT_EQ(EnumText(0), "data");
    m_doc.DecodeData(BytesOf(modulesim::device::TEMPERATURE_TEACH_IN));
    EXPECT_EQ(EnumText(0), "teach-in");
}

TEST_F(ShippedProfilesTest, SwitchesHandlesAndContactsBecomeStates) {
    struct Case {
        int org, func, type;
        DWORD data;
        std::size_t enumIndex;
        const char* expected;
    } const cases[] = {
        {5, 2, 1, 0x30000000, 0, "Button A0"},
        {5, 2, 1, 0x30000000, 1, "pressed"},
        {5, 2, 1, 0x20000000, 1, "released"},
        {5, 0x10, 0, 0xD0000000, 0, "down (window closed)"},
        {5, 0x10, 0, 0xC0000000, 0, "horizontal (window open)"},
        {5, 0x10, 0, 0xF0000000, 0, "up (window tilted)"},
        {6, 0, 1, DWORD{modulesim::device::CONTACT_CLOSED} << 24, 0, "closed"},
        {6, 0, 1, DWORD{modulesim::device::CONTACT_OPEN} << 24, 0, "open"},
        {7, 7, 1, 0x00008008, 0, "motion detected"},
        {7, 7, 1, 0x00007F08, 0, "uncertain of occupancy"},
    };
    // Each case reselects its profile, then reads the given enum. For 5-2-1, index 0 is the button
    // and index 1 its state.
    for (const Case& c : cases) {
        ASSERT_TRUE(m_doc.SelectProfile(c.org, c.func, c.type));
        m_doc.DecodeData(BytesOf(c.data));
        EXPECT_EQ(EnumText(c.enumIndex), c.expected) << std::hex << c.data;
    }
}

TEST_F(ShippedProfilesTest, EveryTemperatureRangeSpansFortyDegreesFromRaw255) {
    for (int type = 1; type <= 7; ++type) {
        ASSERT_TRUE(m_doc.SelectProfile(7, 2, type)) << type;
        const CLinearValue& gauge = *m_doc.LinearValues().at(0);
        // Raw 255 at idx 1 is decoded first and raw 0 second, with DB0 fixed at 0x08. For every
        // type, the first lands on the scaled minimum and the second on the maximum.
        m_doc.DecodeData({0, 0, 255, 0x08});
        m_doc.DecodeData({0, 0, 0, 0x08});
        EXPECT_EQ(gauge.History().front(), gauge.ScaledMinimum()) << type;
        EXPECT_EQ(gauge.History().back(), gauge.ScaledMaximum()) << type;
        EXPECT_EQ(gauge.ScaledMaximum() - gauge.ScaledMinimum(), 40.0) << type;
    }
}

} // namespace
