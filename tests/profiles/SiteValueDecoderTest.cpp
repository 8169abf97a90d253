/*
 * Checks CSiteValueDecoder, which loads a profile file and turns radio telegrams into named values
 * with units. A 4BS teach-in that names a profile in the file teaches its sender that profile.
 * Later telegrams of that sender are decoded through it, in the profile's document order. Untaught
 * senders, teach-ins and frames flagged by the receiver give nothing. Telegram builds each input
 * with the simulator's frame builder and decapsulates it into a BasicTelegram.
 */
#include "support/ProfileFile.h"

#include "profiles/SiteValueDecoder.h"

#include "modulesim/FrameBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr DWORD THERMOMETER = 0x0180A1B2;
constexpr DWORD CLIMATE = 0x0180C3D4;
constexpr DWORD STRANGER = 0x00ABCDEF;
// 4BS teach-ins with profile, manufacturer 0x00B.
constexpr DWORD TEACH_IN_07_02_05 = 0x08280B80;
constexpr DWORD TEACH_IN_07_04_01 = 0x10080B80;
constexpr DWORD TEACH_IN_07_3F_7F = 0xFFF80B80; // a profile the file does not hold
constexpr DWORD TEACH_IN_NO_PROFILE = 0x00000000;

// Two profiles: a descending single gauge, and two gauges with a state text between them.
constexpr const char* PROFILES = R"(<?xml version="1.0" encoding="UTF-8"?>
<profiles>
  <org value="0x07" name="4BS Telegram">
    <func value="0x02" name="Temperature Sensor">
      <type value="0x05" name="Range 0 to +40 °C">
        <data name="Temperature" idx="1" size="1">
          <linear min="255" max="0" units="°C"><range min="0" max="40"/></linear>
        </data>
      </type>
    </func>
    <func value="0x04" name="Temperature and Humidity Sensor">
      <type value="0x01" name="Range 0 to +40 °C">
        <data name="Humidity" idx="2" size="1">
          <linear min="0" max="250" units="%"><range min="0" max="100"/></linear>
        </data>
        <data name="Contact" idx="0" size="1">
          <enum name="Window" mask="0x01"><item value="1">open</item></enum>
        </data>
        <data name="Temperature" idx="1" size="1">
          <linear min="0" max="250" units="°C"><range min="0" max="40"/></linear>
        </data>
        <data name="Flat" idx="3" size="1">
          <linear min="5" max="5" units="x"/>
        </data>
      </type>
    </func>
  </org>
</profiles>
)";

// Copies the whole built frame into the telegram buffer. It then takes the length from the low
// five bits of the frame's third byte before decapsulating.
TelegramStructure::BasicTelegram Telegram(BYTE org, DWORD data, DWORD id) {
    const std::vector<BYTE> frame = modulesim::buildRadioFrame({org, data, id, 0});
    TelegramStructure::BasicTelegram telegram;
    std::copy(frame.begin(), frame.end(), telegram.m_serialTelegram);
    telegram.m_length = static_cast<BYTE>(frame[2] & 0x1F);
    telegram.decapsulateRRT();
    return telegram;
}

class SiteValueDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_decoder.Load(m_folder.Write(PROFILES), &error)) << error;
    }

    ProfileFile m_folder;
    CSiteValueDecoder m_decoder;
};

struct Expected {
    const char* name;
    double value;
    const char* unit;
};

struct Row {
    const char* what;
    BYTE org;
    DWORD data;
    DWORD id;
    std::vector<Expected> values;
};

TEST_F(SiteValueDecoderTest, TeachInsTeachEachSenderItsProfileAndItsDataIsDecoded) {
    // The thermometer reads idx 1 on a descending 255..0 scale onto 0..40. Data 0x00008008 has
    // 0x80 = 128 there, giving 40 * 127 / 255 ≈ 19.92, while 0xFF gives 0 and 0x00 gives 40. For
    // the climate sender, 0x00C87D09 puts 200 at idx 2, giving 200 * 100 / 250 = 80, and 125 at
    // idx 1, giving 125 * 40 / 250 = 20. Its window enum yields no value, and its Flat gauge,
    // whose raw bounds are equal, is left out.
    const std::vector<Row> rows = {
        {"data before any teach-in", 7, 0x00008008, THERMOMETER, {}},
        {"teach-in itself has no values", 7, TEACH_IN_07_02_05, THERMOMETER, {}},
        {"data of the taught-in thermometer",
         7,
         0x00008008,
         THERMOMETER,
         {{"Temperature", 40.0 * (255 - 0x80) / 255, "°C"}}},
        {"a sender never taught in", 7, 0x00008008, STRANGER, {}},
        {"second sender taught in", 7, TEACH_IN_07_04_01, CLIMATE, {}},
        {"second sender: gauges in profile order, no state text, no flat scale",
         7,
         0x00C87D09,
         CLIMATE,
         {{"Humidity", 80.0, "%"}, {"Temperature", 20.0, "°C"}}},
        {"first sender keeps its own profile",
         7,
         0x0000FF08,
         THERMOMETER,
         {{"Temperature", 0.0, "°C"}}},
        {"a teach-in without profile changes nothing", 7, TEACH_IN_NO_PROFILE, THERMOMETER, {}},
        {"still decoded after it", 7, 0x00000008, THERMOMETER, {{"Temperature", 40.0, "°C"}}},
        {"a switch telegram of an unknown sender", 5, 0x30000000, STRANGER, {}},
        {"not a profile kind", 0x0A, 0x00000008, THERMOMETER, {}},
        {"teach-in of a profile the file lacks", 7, TEACH_IN_07_3F_7F, THERMOMETER, {}},
        {"the sender is unknown again", 7, 0x00008008, THERMOMETER, {}},
        {"teach-in of an unknown profile by a new sender", 7, TEACH_IN_07_3F_7F, STRANGER, {}},
        {"its data stays undecoded", 7, 0x00008008, STRANGER, {}},
        {"the other sender is untouched",
         7,
         0x00000008,
         CLIMATE,
         {{"Humidity", 0.0, "%"}, {"Temperature", 0.0, "°C"}}},
    };
    // The rows run in order and share one decoder, so each row sees what the rows before it
    // taught.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<site::DecodedValue> values =
            m_decoder.Decode(Telegram(row.org, row.data, row.id));
        ASSERT_EQ(values.size(), row.values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(values[i].name, row.values[i].name);
            EXPECT_NEAR(values[i].value, row.values[i].value, 1e-9);
            EXPECT_EQ(values[i].unit, row.values[i].unit);
        }
    }
    // Only the climate sender stays learnt. The thermometer's teach-in of a profile that the file
    // lacks made it unknown again, and the stranger's teach-in of that profile taught it nothing.
    EXPECT_EQ(m_decoder.LearntSenders(), 1U);
    EXPECT_EQ(m_decoder.ProfileOf(CLIMATE), (SLearntProfile{7, 4, 1, 0x00B}));
    EXPECT_FALSE(m_decoder.ProfileOf(THERMOMETER));
}

TEST_F(SiteValueDecoderTest, FramesTheReceiverFlaggedAreNotDecodedNorLearntFrom) {
    TelegramStructure::BasicTelegram teachIn = Telegram(7, TEACH_IN_07_02_05, THERMOMETER);
    ++teachIn.m_serialTelegram[teachIn.m_length + 2]; // checksum off
    // A frame with a bad checksum neither decodes nor teaches.
    EXPECT_TRUE(m_decoder.Decode(teachIn).empty());
    EXPECT_EQ(m_decoder.LearntSenders(), 0U);

    m_decoder.Decode(Telegram(7, TEACH_IN_07_02_05, THERMOMETER));
    TelegramStructure::BasicTelegram data = Telegram(7, 0x00008008, THERMOMETER);
    // An error code set on the telegram blocks decoding. Set back to RESULT_OK, the same telegram
    // decodes.
    data.m_errorCode = TelegramStructure::ERR_SYNC_TIMEOUT;
    EXPECT_TRUE(m_decoder.Decode(data).empty());
    data.m_errorCode = TelegramStructure::RESULT_OK;
    EXPECT_EQ(m_decoder.Decode(data).size(), 1U);
}

TEST_F(SiteValueDecoderTest, AFileThatCannotBeReadLeavesTheDecoderEmptyWithTheReason) {
    m_decoder.Decode(Telegram(7, TEACH_IN_07_02_05, THERMOMETER));
    ASSERT_EQ(m_decoder.LearntSenders(), 1U);

    const struct {
        std::string path;
        const char* reason;
    } cases[] = {{(m_folder.Folder() / "missing.xml").string(), "cannot be read"},
                 {m_folder.Write("<p><org></func></p>", "broken.xml"), "does not parse"}};
    for (const auto& c : cases) {
        std::string error;
        // A failed load names the path and the reason, unloads the decoder and forgets every
        // learnt sender. After that, neither teach-ins nor data give values.
        EXPECT_FALSE(m_decoder.Load(c.path, &error));
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_FALSE(m_decoder.IsLoaded());
        EXPECT_EQ(m_decoder.LearntSenders(), 0U);
        m_decoder.Decode(Telegram(7, TEACH_IN_07_02_05, THERMOMETER));
        EXPECT_TRUE(m_decoder.Decode(Telegram(7, 0x00008008, THERMOMETER)).empty());
    }
}

TEST(SiteValueDecoderShippedTest, TheShippedFileDecodesAThermometer) {
    CSiteValueDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.Load(SHIPPED_PROFILES, &error)) << error;
    // With the shipped file, the same teach-in and data give the same ≈ 19.92 °C as the small test
    // file.
    decoder.Decode(Telegram(7, TEACH_IN_07_02_05, THERMOMETER));
    const auto values = decoder.Decode(Telegram(7, 0x00008008, THERMOMETER));
    ASSERT_EQ(values.size(), 1U);
    EXPECT_EQ(values[0].name, "Temperature");
    EXPECT_EQ(values[0].unit, "°C");
    EXPECT_NEAR(values[0].value, 40.0 * (255 - 0x80) / 255, 1e-9);
}

} // namespace
