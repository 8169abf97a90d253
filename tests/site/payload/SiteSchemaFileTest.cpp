// The published JSON Schema is what other tools read: the encoder's payloads must match it.

#include "site/payload/SitePayloadCodec.h"
#include "support/SiteSchemaValidator.h"
#include "support/SiteTestTelegrams.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>

namespace {

using nlohmann::json;
using site::CSitePayloadCodec;

// The third argument turns exceptions off, so an unreadable file or bad JSON yields a discarded
// value, which the test checks.
json LoadSchema() {
    std::ifstream file(SITE_SCHEMA_FILE);
    return json::parse(file, nullptr, false);
}

// Every key is described, every required key is there, and every text with a pattern in
// the schema matches it (one level of references followed).
void ExpectMatches(const json& schema, const json& definition, const json& payload) {
    // Each entry of the definition's required list is a JSON string; any one missing from the
    // payload is reported.
    for (const auto& key : definition["required"])
        EXPECT_TRUE(payload.contains(key.get<std::string>())) << key;
    const json& properties = definition["properties"];
    for (const auto& [key, value] : payload.items()) {
        // An ASSERT here returns only from this call, so the remaining keys of this object go
        // unchecked.
        ASSERT_TRUE(properties.contains(key)) << "undocumented key " << key;
        json property = properties[key];
        if (property.contains("$ref")) {
            const std::string ref = property["$ref"];
            // Takes the text after the last slash of the reference, so "#/$defs/x" gives x, and
            // looks it up in $defs; a reference inside that definition is not followed.
            property = schema["$defs"][ref.substr(ref.rfind('/') + 1)];
        }
        if (property.contains("pattern") && value.is_string()) {
            // regex_match needs the whole text to match the pattern, not just a part of it.
            EXPECT_TRUE(std::regex_match(value.get<std::string>(),
                                         std::regex(property["pattern"].get<std::string>())))
                << key << " = " << value;
        }
        // Each array element is checked against the items definition, with its own required and
        // properties lists.
        if (property.contains("items") && value.is_array())
            for (const json& item : value)
                ExpectMatches(schema, property["items"], item);
    }
}

TEST(SiteSchemaFileTest, EncodedPayloadsFollowThePublishedSchema) {
    site::UseTimeZone();
    const json schema = LoadSchema();
    ASSERT_FALSE(schema.is_discarded()) << "cannot read " << SITE_SCHEMA_FILE;
    const SYSTEMTIME time = site::Time(2026, 12, 17, 1, 19, 22, 123);

    // A sensor telegram with sequence 9, one measured value and no choice.
    site::SiteTelegram telegram{"floor-2",
                                9,
                                site::Sensor(0x0180A1B2, 0x0A1B2C3D, time),
                                {{"Temperature", 21.5, "°C"}},
                                std::nullopt};
    ExpectMatches(schema, schema["$defs"]["telegram"],
                  json::parse(CSitePayloadCodec::EncodeTelegram(telegram)));
    ExpectMatches(schema, schema["$defs"]["status"],
                  json::parse(CSitePayloadCodec::EncodeStatus({"floor-2", true, time})));
    // The counters keep their defaults; only receiver, time and one sender are set.
    site::SiteStatistics statistics;
    statistics.receiver = "floor-2";
    statistics.time = time;
    statistics.senders = {{0x0180A1B2, 4, time}};
    ExpectMatches(schema, schema["$defs"]["statistics"],
                  json::parse(CSitePayloadCodec::EncodeStatistics(statistics)));
    site::UseTimeZone("UTC0");
}

TEST(SiteSchemaFileTest, EveryKindOfPayloadValidatesWithACompleteValidator) {
    site::UseTimeZone();
    const SYSTEMTIME time = site::Time(2026, 12, 17, 1, 19, 22, 123);
    // Three telegram shapes: a sensor with a value, a switch with its choice, and a KIND_RCT
    // telegram with neither.
    const site::SiteTelegram telegrams[] = {
        {"floor-2",
         9,
         site::Sensor(0x0180A1B2, 0x0A1B2C3D, time),
         {{"Temperature", 21.5, "°C"}},
         std::nullopt},
        {"floor-2",
         10,
         site::Received(0, TelegramStructure::ORG_RPS,
                        {0xC0, 0, 0, 0, 0x00, 0x10, 0x03, 0x6A, 0x20}, time),
         {},
         site::SwitchChoice{4, "U2S-WHG40"}},
        {"floor-2",
         11,
         site::Received(TelegramStructure::KIND_RCT, 0x8B, {0x01, 0x02, 0x03}, time),
         {},
         std::nullopt},
    };
    std::vector<std::string> payloads;
    for (const site::SiteTelegram& telegram : telegrams)
        payloads.push_back(CSitePayloadCodec::EncodeTelegram(telegram));
    payloads.push_back(CSitePayloadCodec::EncodeStatus({"floor-2", false, time}));
    site::SiteStatistics statistics;
    statistics.receiver = "floor-2";
    statistics.time = time;
    statistics.senders = {{0x0180A1B2, 4, time}, {0x0010036A, 1, time}};
    payloads.push_back(CSitePayloadCodec::EncodeStatistics(statistics));
    // Encoding is done, so the zone can go back to UTC before validation.
    site::UseTimeZone("UTC0");

    // One call validates every payload; an empty result means all of them passed.
    std::vector<std::string> violations = site::SchemaViolations(SITE_SCHEMA_FILE, payloads);
    EXPECT_TRUE(violations.empty()) << testing::PrintToString(violations);
    // The validator is strict: a field the schema does not know is refused.
    json unknown = json::parse(payloads[0]);
    unknown["colour"] = "red";
    violations = site::SchemaViolations(SITE_SCHEMA_FILE, {unknown.dump()});
    // Exactly one violation, for the added key, and none for the rest of the otherwise valid
    // payload.
    EXPECT_EQ(violations.size(), 1u) << testing::PrintToString(violations);
}

} // namespace
