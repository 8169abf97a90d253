/*
 * Exercises CSitePayloadCodec, which turns a received telegram, a receiver status or statistics
 * into JSON text and back. Round-trip tests encode, decode and compare every field. Other tests
 * read the JSON with nlohmann to pin field names and values, or feed cut, altered or foreign
 * payloads to the decoders and require both failure and a reason in the error text. Most altered
 * payloads start from ValidPayload, so each case differs from an accepted payload in one key. The
 * fixture fixes the time zone so encoded times carry a known offset.
 */
#include "site/payload/SitePayloadCodec.h"
#include "support/SiteTestTelegrams.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <string>

namespace {

using nlohmann::json;
using site::CSitePayloadCodec;
using TelegramStructure::BasicTelegram;

class SitePayloadCodecTest : public ::testing::Test {
protected:
    void SetUp() override { site::UseTimeZone(); }
    void TearDown() override { site::UseTimeZone("UTC0"); }

    // Wraps a telegram with receiver floor-2, sequence 42, no decoded values and no switch choice.
    static site::SiteTelegram Message(const BasicTelegram& telegram) {
        return site::SiteTelegram{"floor-2", 42, telegram, {}, std::nullopt};
    }
    static std::string ValidPayload() {
        return CSitePayloadCodec::EncodeTelegram(Message(
            site::Sensor(0x0180A1B2, 0x0A1B2C3D, site::Time(2026, 12, 17, 1, 19, 22, 123), 0x30)));
    }
    // Compares the raw frame bytes, m_length + 3 of them counted from a, then each decoded field;
    // the weekday in m_time is left out.
    static void ExpectSameTelegram(const BasicTelegram& a, const BasicTelegram& b) {
        EXPECT_EQ(0, std::memcmp(a.m_serialTelegram, b.m_serialTelegram, a.m_length + 3u));
        EXPECT_EQ(a.m_length, b.m_length);
        EXPECT_EQ(a.m_kind, b.m_kind);
        EXPECT_EQ(a.m_org, b.m_org);
        EXPECT_EQ(a.m_valid, b.m_valid);
        EXPECT_EQ(a.m_typeName, b.m_typeName);
        EXPECT_EQ(a.m_errorCode, b.m_errorCode);
        EXPECT_EQ(a.m_status, b.m_status);
        EXPECT_EQ(a.m_data, b.m_data);
        EXPECT_EQ(a.m_id, b.m_id);
        EXPECT_EQ(a.m_dataBytes, b.m_dataBytes);
        EXPECT_EQ(a.m_time.wYear, b.m_time.wYear);
        EXPECT_EQ(a.m_time.wMonth, b.m_time.wMonth);
        EXPECT_EQ(a.m_time.wDay, b.m_time.wDay);
        EXPECT_EQ(a.m_time.wHour, b.m_time.wHour);
        EXPECT_EQ(a.m_time.wMinute, b.m_time.wMinute);
        EXPECT_EQ(a.m_time.wSecond, b.m_time.wSecond);
        EXPECT_EQ(a.m_time.wMilliseconds, b.m_time.wMilliseconds);
    }
};

TEST_F(SitePayloadCodecTest, TelegramsComeBackAsTheReceiverDecodedThem) {
    const SYSTEMTIME time = site::Time(2026, 12, 17, 1, 19, 22, 123);
    const BasicTelegram telegrams[] = {
        site::Sensor(0x0180A1B2, 0x0A1B2C3D, time, 0x30),
        site::Received(0, TelegramStructure::ORG_RPS, {0x50, 0, 0, 0, 0x00, 0x21, 0x3E, 0x7F, 0x30},
                       time),
        site::Received(0, TelegramStructure::ORG_6DT, {1, 2, 3, 4, 5, 6, 0x12, 0x34, 0x00}, time),
        site::Received(0, 0x20, {9, 8, 7, 0xFF, 0xFF, 0x00, 0x01, 0x00}, time),
        site::Received(TelegramStructure::KIND_RCT, 0x8B, {0x01, 0x02, 0x03}, time),
        // A wrong checksum is published as heard, with its result code.
        site::Received(0, TelegramStructure::ORG_1BS, {9, 0, 0, 0, 0, 0, 0, 5, 0}, time, true),
    };
    // SCOPED_TRACE labels any failure with the telegram's type name.
    for (const BasicTelegram& telegram : telegrams) {
        SCOPED_TRACE(telegram.m_typeName);
        // Encoding is only tried on telegrams the codec accepts as whole frames.
        ASSERT_TRUE(CSitePayloadCodec::IsWholeFrame(telegram));
        site::SiteTelegram decoded;
        std::string error;
        ASSERT_TRUE(CSitePayloadCodec::DecodeTelegram(
            CSitePayloadCodec::EncodeTelegram(Message(telegram)), &decoded, &error))
            << error;
        EXPECT_EQ(decoded.receiver, "floor-2");
        EXPECT_EQ(decoded.sequence, 42u);
        ExpectSameTelegram(decoded.telegram, telegram);
    }
}

TEST_F(SitePayloadCodecTest, TelegramFieldsAreReadableWithoutTheFrame) {
    site::SiteTelegram message = Message(
        site::Sensor(0x0180A1B2, 0x0A1B2C3D, site::Time(2026, 12, 17, 1, 19, 22, 123), 0x30));
    // A unit of "" means no unit; the encoder then leaves the key out, as checked below.
    message.values = {{"Temperature", 21.5, "°C"}, {"Occupancy", 1, ""}};
    const json document = json::parse(CSitePayloadCodec::EncodeTelegram(message));
    EXPECT_EQ(document["schema"], 1);
    EXPECT_EQ(document["time"], "2026-12-17T01:19:22.123+01:00");
    EXPECT_EQ(document["kind"], 0);
    EXPECT_EQ(document["org"], 7);
    EXPECT_EQ(document["typeName"], "4BS");
    EXPECT_EQ(document["senderId"], "0180A1B2");
    EXPECT_EQ(document["data"], "0A1B2C3D");
    EXPECT_EQ(document["status"], 0x30);
    // Only the start of the frame and its length of 28 hex characters are fixed here; its bytes
    // are covered by the round trip above.
    EXPECT_EQ(document["frame"].get<std::string>().substr(0, 8), "A55A0B07");
    EXPECT_EQ(document["frame"].get<std::string>().size(), 28u);
    EXPECT_EQ(document["result"], 600);
    EXPECT_EQ(document["values"][0]["unit"], "°C");
    EXPECT_FALSE(document["values"][1].contains("unit"));

    site::SiteTelegram decoded;
    std::string error;
    // Decoding the re-serialized document shows the values, including the non-ASCII unit, survive
    // both directions.
    ASSERT_TRUE(CSitePayloadCodec::DecodeTelegram(document.dump(), &decoded, &error));
    EXPECT_EQ(decoded.values, message.values);
}

TEST_F(SitePayloadCodecTest, ASwitchTelegramIsPublishedAsReceivedWithItsChoiceBeside) {
    // As a monitor hands it on: choice index in m_org, product text as type name.
    BasicTelegram processed =
        site::Received(0, TelegramStructure::ORG_RPS, {0x50, 0, 0, 0, 0x00, 0x21, 0x3E, 0x7F, 0x31},
                       site::Time(2026, 12, 17, 1, 19, 22, 123));
    // Overwritten after building, so m_org and m_typeName no longer describe the frame, which
    // still holds an RPS telegram.
    processed.m_org = 3;
    processed.m_typeName = "T2S-KBX62#";
    site::SiteTelegram message = Message(processed);
    message.choice = site::SwitchChoice{3, "T2S-KBX62#"};

    // The document shows the telegram as received, not the overwritten fields, while the choice
    // goes into its own two keys.
    const json document = json::parse(CSitePayloadCodec::EncodeTelegram(message));
    EXPECT_EQ(document["org"], 5);
    EXPECT_EQ(document["data"], "50000000");
    EXPECT_EQ(document["typeName"], "RPS-KBX6x#");
    EXPECT_EQ(document["senderId"], "00213E7F");
    EXPECT_EQ(document["status"], 0x31);
    EXPECT_EQ(document["choice"], 3);
    EXPECT_EQ(document["choiceName"], "T2S-KBX62#");

    site::SiteTelegram decoded;
    std::string error;
    ASSERT_TRUE(CSitePayloadCodec::DecodeTelegram(document.dump(), &decoded, &error)) << error;
    // The decoder restores the RPS org, not the choice index that was placed in m_org.
    EXPECT_EQ(decoded.telegram.m_org, TelegramStructure::ORG_RPS);
    EXPECT_EQ(decoded.choice, message.choice);

    // A reader that does not know the choice fields reads the rest as before.
    json older = document;
    older.erase("choice");
    older.erase("choiceName");
    ASSERT_TRUE(CSitePayloadCodec::DecodeTelegram(older.dump(), &decoded, &error)) << error;
    EXPECT_FALSE(decoded.choice);

    // Other telegrams carry no choice.
    EXPECT_FALSE(json::parse(ValidPayload()).contains("choice"));
}

TEST_F(SitePayloadCodecTest, EveryCutOfAPayloadIsRefusedWithAReason) {
    const std::string payload = ValidPayload();
    // Lengths run from 0 to one short of the whole payload, so every strict prefix, the empty
    // string included, is tried.
    for (size_t length = 0; length < payload.size(); ++length) {
        site::SiteTelegram decoded;
        std::string error;
        EXPECT_FALSE(CSitePayloadCodec::DecodeTelegram(payload.substr(0, length), &decoded, &error))
            << length;
        // Failure alone is not enough: every prefix must also give a non-empty reason.
        EXPECT_FALSE(error.empty()) << length;
    }
}

TEST_F(SitePayloadCodecTest, PayloadsThatAreNotOursAreRefusedWithAReason) {
    const json valid = json::parse(ValidPayload());
    // Each helper copies the valid document and changes or removes one key, so each case is
    // refused for that key alone.
    auto with = [&](const char* key, json value) {
        json changed = valid;
        changed[key] = std::move(value);
        return changed.dump();
    };
    auto without = [&](const char* key) {
        json changed = valid;
        changed.erase(key);
        return changed.dump();
    };
    // reason is a substring the error must contain, not the whole message. A stray byte after a
    // complete object still counts as not JSON, and the contradict cases change a key so it
    // disagrees with the frame.
    const struct {
        std::string payload;
        const char* reason;
    } cases[] = {
        {"", "not JSON"},
        {"hello", "not JSON"},
        {"[1,2]", "not a JSON object"},
        {"{\"schema\":1}\x01", "not JSON"},
        {without("schema"), "missing \"schema\""},
        {with("schema", 2), "unsupported schema version 2"},
        {with("schema", "1"), "unsupported schema version \"1\""},
        {without("frame"), "missing \"frame\""},
        {with("frame", 7), "\"frame\" is not a text"},
        {with("frame", "A55A0B07"), "does not have the length"},
        {with("frame", "A55A0B070A1B2C3D0180A1B230F"), "not a serial frame"},
        {with("frame", "XX5A0B070A1B2C3D0180A1B230FF"), "not a serial frame"},
        {with("frame", "0000"), "not a serial frame"},
        {with("senderId", "0180A1B3"), "contradict"},
        {with("org", 6), "contradict"},
        {with("kind", -1), "contradict"},
        {with("result", 604), "contradict"},
        {with("status", 0), "contradict"},
        {with("sequence", 0), "starts at 1"},
        {with("sequence", -5), "\"sequence\" is not a whole number"},
        {with("sequence", 1.5), "\"sequence\" is not a whole number"},
        {with("receiver", "a/b"), "not a valid receiver name"},
        {with("receiver", ""), "not a valid receiver name"},
        {with("time", "yesterday"), "not an ISO 8601 time"},
        {with("values", "21.5"), "\"values\" is not a list"},
        {with("values", json::array({json::object({{"name", "T"}})})), "missing \"value\""},
        {with("values", json::array({json::object({{"name", "T"}, {"value", "hot"}})})),
         "is not a number"},
        {with("values", json::array({1})), "not an object"},
        {with("choice", 5), "not a choice index"},
        {with("choice", "3"), "not a choice index"},
        {with("choice", 3), "missing \"choiceName\""},
    };
    // Every case must both fail and name its reason.
    for (const auto& c : cases) {
        site::SiteTelegram decoded;
        std::string error;
        EXPECT_FALSE(CSitePayloadCodec::DecodeTelegram(c.payload, &decoded, &error)) << c.payload;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.payload << "\n  gave: " << error;
    }
}

TEST_F(SitePayloadCodecTest, StatusAndStatisticsComeBackWhole) {
    const site::SiteStatus status{"wing-b", true, site::Time(2026, 12, 17, 1, 2, 3, 4)};
    site::SiteStatus readStatus;
    std::string error;
    ASSERT_TRUE(CSitePayloadCodec::DecodeStatus(CSitePayloadCodec::EncodeStatus(status),
                                                &readStatus, &error))
        << error;
    // The decoder may fill the weekday, so it is set to 0 before the whole-struct comparison,
    // which then relies on the original holding 0 there.
    readStatus.time.wDayOfWeek = 0;
    EXPECT_EQ(readStatus, status);

    site::SiteStatistics statistics;
    statistics.receiver = "wing-b";
    statistics.time = site::Time(2026, 12, 17, 1, 2, 3, 4);
    statistics.published = 120;
    statistics.dropped = 3;
    statistics.queued = 17;
    statistics.senders = {{0x0180A1B2, 100, site::Time(2026, 12, 17, 1, 2, 2, 999)},
                          {0xFFFFFFFF, 20, site::Time(2026, 12, 17, 0, 59, 0, 0)}};
    site::SiteStatistics readStatistics;
    ASSERT_TRUE(CSitePayloadCodec::DecodeStatistics(CSitePayloadCodec::EncodeStatistics(statistics),
                                                    &readStatistics, &error))
        << error;
    readStatistics.time.wDayOfWeek = 0;
    for (auto& sender : readStatistics.senders)
        sender.last.wDayOfWeek = 0;
    EXPECT_EQ(readStatistics, statistics);
}

TEST_F(SitePayloadCodecTest, BadStatusAndStatisticsAreRefusedWithAReason) {
    // Refused in turn for an unknown state, a missing time, schema 3, and text cut inside a
    // string.
    const char* statuses[] = {
        R"({"schema":1,"receiver":"r","state":"sleeping","time":"2026-12-17T00:00:00Z"})",
        R"({"schema":1,"receiver":"r","state":"online"})",
        R"({"schema":3,"receiver":"r","state":"online","time":"2026-12-17T00:00:00Z"})",
        R"({"schema":1,"receiver":"r","state":"onl)",
    };
    for (const char* payload : statuses) {
        site::SiteStatus status;
        std::string error;
        EXPECT_FALSE(CSitePayloadCodec::DecodeStatus(payload, &status, &error)) << payload;
        EXPECT_FALSE(error.empty());
    }
    // Refused in turn for missing senders, senders given as an object, a two-character senderId,
    // and a negative published count.
    const char* statistics[] = {
        R"({"schema":1,"receiver":"r","time":"2026-12-17T00:00:00Z","published":1,"dropped":0,"queued":0})",
        R"({"schema":1,"receiver":"r","time":"2026-12-17T00:00:00Z","published":1,"dropped":0,"queued":0,"senders":{}})",
        R"({"schema":1,"receiver":"r","time":"2026-12-17T00:00:00Z","published":1,"dropped":0,"queued":0,"senders":[{"senderId":"12","telegrams":1,"last":"2026-12-17T00:00:00Z"}]})",
        R"({"schema":1,"receiver":"r","time":"2026-12-17T00:00:00Z","published":-1,"dropped":0,"queued":0,"senders":[]})",
    };
    for (const char* payload : statistics) {
        site::SiteStatistics read;
        std::string error;
        EXPECT_FALSE(CSitePayloadCodec::DecodeStatistics(payload, &read, &error)) << payload;
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(SitePayloadCodecTest, OnlyWholeFramesArePublishable) {
    // The same frame as a good sensor telegram, but marked with a body error code.
    BasicTelegram cut = site::Sensor(1, 2, site::Time(2026, 1, 1, 0, 0, 0, 0));
    cut.m_errorCode = TelegramStructure::ERR_BODY;
    EXPECT_FALSE(CSitePayloadCodec::IsWholeFrame(cut));
    BasicTelegram noSync = site::Sensor(1, 2, site::Time(2026, 1, 1, 0, 0, 0, 0));
    // Clearing only the first frame byte is enough to fail the check.
    noSync.m_serialTelegram[0] = 0;
    EXPECT_FALSE(CSitePayloadCodec::IsWholeFrame(noSync));
    // A default-constructed telegram is not publishable either.
    BasicTelegram empty;
    EXPECT_FALSE(CSitePayloadCodec::IsWholeFrame(empty));
}

} // namespace
