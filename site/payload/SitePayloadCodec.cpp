/*
 * Encodes the site's telegram, status and statistics messages as compact JSON and decodes them
 * strictly. Every decoder first goes through ParseEnvelope, which parses without exceptions and
 * checks the schema field. It then reads fields through a Reader, which writes the reason for a
 * failing field into the caller's error string. Telegrams travel as their raw frame in
 * hexadecimal; FrameTelegram and DecodeTelegram both rebuild the readable fields from it with
 * DecodeFrame, and the decoder refuses a payload whose readable fields differ from that rebuild.
 * Hex, HexId and ParseHex carry frames and sender ids in both directions.
 */
#include "site/payload/SitePayloadCodec.h"

#include "site/payload/IsoTime.h"
#include "site/payload/SiteTopic.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace site {
namespace {

using nlohmann::json;
using TelegramStructure::BasicTelegram;

constexpr size_t kFrameBytesBeforeBody = 3; // sync bytes and header before the L bytes

std::string Hex(const BYTE* bytes, size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        // Uppercase digits, high nibble first: byte 0x3A gives "3A".
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

// Most significant byte first, so 0x0180A2B3 becomes "0180A2B3"; DecodeStatistics rebuilds the id
// in the same order.
std::string HexId(DWORD id) {
    const BYTE bytes[4] = {static_cast<BYTE>(id >> 24), static_cast<BYTE>(id >> 16),
                           static_cast<BYTE>(id >> 8), static_cast<BYTE>(id)};
    return Hex(bytes, 4);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Accepts upper and lower case. An odd length or any character that is not a hex digit refuses the
// whole text, and an empty text gives an empty vector.
std::optional<std::vector<BYTE>> ParseHex(const std::string& text) {
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::vector<BYTE> bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<BYTE>(high * 16 + low));
    }
    return bytes;
}

// Field readers: each returns false with a reason naming the field.
class Reader {
public:
    Reader(const json& object, std::string* error) : m_object(object), m_error(error) {}

    // A missing optional key returns null without touching the error, so callers test the result
    // to tell absence from failure.
    const json* Find(const char* key, bool required) {
        const auto found = m_object.find(key);
        if (found == m_object.end()) {
            if (required)
                Fail(std::string("missing \"") + key + "\"");
            return nullptr;
        }
        return &*found;
    }

    bool Text(const char* key, std::string* out) {
        const json* value = Find(key, true);
        if (!value)
            return false;
        if (!value->is_string())
            return Fail(std::string("\"") + key + "\" is not a text");
        *out = value->get_ref<const json::string_t&>();
        return true;
    }

    // is_number_unsigned holds only for a non-negative JSON integer, so a negative number, a
    // fraction or a quoted number all fail.
    bool Unsigned(const char* key, std::uint64_t max, std::uint64_t* out) {
        const json* value = Find(key, true);
        if (!value)
            return false;
        if (!value->is_number_unsigned() || value->get<std::uint64_t>() > max)
            return Fail(std::string("\"") + key + "\" is not a whole number up to " +
                        std::to_string(max));
        *out = value->get<std::uint64_t>();
        return true;
    }

    bool Time(const char* key, SYSTEMTIME* out) {
        std::string text;
        if (!Text(key, &text))
            return false;
        const std::optional<SYSTEMTIME> time = ParseIsoTime(text);
        if (!time)
            return Fail(std::string("\"") + key + "\" is not an ISO 8601 time with offset");
        *out = *time;
        return true;
    }

    // The name must also be usable as a single topic level.
    bool Receiver(std::string* out) {
        if (!Text("receiver", out))
            return false;
        if (!CSiteTopic::IsValidLevel(*out))
            return Fail("\"receiver\" is not a valid receiver name");
        return true;
    }

    // Always returns false, so a check can end with return Fail(...).
    bool Fail(const std::string& reason) {
        *m_error = reason;
        return false;
    }

private:
    const json& m_object;
    std::string* m_error;
};

// Parses the payload and checks the envelope every message shares.
std::optional<json> ParseEnvelope(std::string_view payload, std::string* error) {
    // With exceptions off, a parse error yields a discarded value instead of throwing; this also
    // covers a payload cut off mid-document.
    json document = json::parse(payload.begin(), payload.end(), nullptr, false);
    if (document.is_discarded()) {
        *error = "not JSON (or cut short)";
        return std::nullopt;
    }
    if (!document.is_object()) {
        *error = "not a JSON object";
        return std::nullopt;
    }
    const auto schema = document.find("schema");
    if (schema == document.end()) {
        *error = "missing \"schema\"";
        return std::nullopt;
    }
    // Only an integer equal to kSchemaVersion passes, so 1.0 or "1" is refused; dump puts the
    // offending value into the reason.
    if (!schema->is_number_integer() || schema->get<std::int64_t>() != kSchemaVersion) {
        *error = "unsupported schema version " + schema->dump();
        return std::nullopt;
    }
    return document;
}

// Decodes the frame held in `t` (m_serialTelegram, m_length) as the receiving thread does.
void DecodeFrame(BasicTelegram& t) {
    const BYTE* frame = t.m_serialTelegram;
    // The top three bits of the third byte give the kind, and the low five bits give the length:
    // 0x2B gives kind 1 and length 11.
    t.m_kind = (frame[2] >> 5) & 0x07;
    // RCT, and every kind other than TCT and AIR, goes through the library's decapsulation. TCT
    // and AIR only take the ORG byte from the fourth frame byte.
    if (t.m_kind == TelegramStructure::KIND_RCT)
        t.decapsulateRCT(nullptr, nullptr);
    else if (t.m_kind != TelegramStructure::KIND_TCT && t.m_kind != TelegramStructure::KIND_AIR)
        t.decapsulateRRT();
    else
        t.m_org = frame[3];
}

// Only an unsigned JSON integer can match, so a negative or fractional field never equals a frame
// value.
template <typename T> bool Equal(const json& value, T expected) {
    return value.is_number_unsigned() && value.get<std::uint64_t>() == expected;
}

} // namespace

bool CSitePayloadCodec::IsWholeFrame(const BasicTelegram& telegram) {
    const BYTE* frame = telegram.m_serialTelegram;
    // The length must cover at least the ORG byte and agree with m_length, and the receive must
    // have ended cleanly or with only a checksum error; a frame cut short therefore does not count
    // as whole.
    const BYTE length = frame[2] & 0x1F;
    return frame[0] == TelegramStructure::SYNC_BYTE1 && frame[1] == TelegramStructure::SYNC_BYTE2 &&
           length >= 1 && telegram.m_length == length &&
           (telegram.m_errorCode == TelegramStructure::RESULT_OK ||
            telegram.m_errorCode == TelegramStructure::ERR_CHECKSUM);
}

BasicTelegram CSitePayloadCodec::FrameTelegram(const BasicTelegram& telegram) {
    BasicTelegram t;
    // Masking with 0x1F limits the copy to the header plus at most 31 body bytes. Starting from a
    // fresh BasicTelegram means no field a monitor set is carried over.
    const size_t size = kFrameBytesBeforeBody + (telegram.m_length & 0x1Fu);
    std::memcpy(t.m_serialTelegram, telegram.m_serialTelegram, size);
    t.m_length = telegram.m_length & 0x1F;
    t.m_time = telegram.m_time;
    DecodeFrame(t);
    // Decoding notes a wrong checksum itself; the receiver's own finding is what counts.
    t.m_errorCode = telegram.m_errorCode;
    return t;
}

std::vector<BYTE> CSitePayloadCodec::DataBytes(const BasicTelegram& telegram) {
    const BYTE* frame = telegram.m_serialTelegram;
    if (telegram.m_kind == TelegramStructure::KIND_RCT) {
        // A command answer's body starts at the fifth frame byte and holds the length less two
        // bytes; a length under 2 gives no bytes. With length 7, the bytes are frame[4] to
        // frame[8].
        const size_t count = telegram.m_length >= 2 ? telegram.m_length - 2u : 0u;
        return std::vector<BYTE>(frame + 4, frame + 4 + count);
    }
    // These ORGs carry four data bytes and 6DT carries six; any other ORG keeps the bytes the
    // telegram already holds.
    switch (telegram.m_org) {
    case TelegramStructure::ORG_RPS:
    case TelegramStructure::ORG_1BS:
    case TelegramStructure::ORG_4BS:
    case TelegramStructure::ORG_CREC:
    case TelegramStructure::ORG_SYS:
    case TelegramStructure::ORG_MDA:
        return std::vector<BYTE>(frame + 4, frame + 8);
    case TelegramStructure::ORG_6DT:
        return std::vector<BYTE>(frame + 4, frame + 10);
    default:
        return telegram.m_dataBytes;
    }
}

std::string CSitePayloadCodec::EncodeTelegram(const SiteTelegram& message) {
    // Encoding starts from the rebuilt frame rather than from message.telegram, so the readable
    // fields are the ones a reader rebuilds from "frame".
    const BasicTelegram t = FrameTelegram(message.telegram);
    const std::vector<BYTE> data = DataBytes(t);
    json document = {
        {"schema", kSchemaVersion},
        {"receiver", message.receiver},
        {"sequence", message.sequence},
        {"time", FormatIsoTime(t.m_time)},
        {"kind", t.m_kind},
        {"org", t.m_org},
        {"typeName", t.m_typeName},
        {"senderId", HexId(t.m_id)},
        {"data", Hex(data.data(), data.size())},
        {"status", t.m_status},
        {"frame", Hex(t.m_serialTelegram, kFrameBytesBeforeBody + (t.m_length & 0x1Fu))},
        {"result", t.m_errorCode},
    };
    // choice and choiceName are written together or not at all, as DecodeTelegram expects.
    if (message.choice) {
        document["choice"] = message.choice->index;
        document["choiceName"] = message.choice->name;
    }
    // The values key is left out when there are no values; if every value is non-finite, it is
    // written as an empty list.
    if (!message.values.empty()) {
        json values = json::array();
        for (const DecodedValue& value : message.values) {
            // JSON has no room for NaN or infinity; such a reading is left out.
            if (!std::isfinite(value.value))
                continue;
            json entry = {{"name", value.name}, {"value", value.value}};
            if (!value.unit.empty())
                entry["unit"] = value.unit;
            values.push_back(std::move(entry));
        }
        document["values"] = std::move(values);
    }
    // Compact output; invalid UTF-8 in a text is replaced instead of making dump throw.
    return document.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string CSitePayloadCodec::EncodeStatus(const SiteStatus& status) {
    const json document = {
        {"schema", kSchemaVersion},
        {"receiver", status.receiver},
        {"state", status.online ? "online" : "offline"},
        {"time", FormatIsoTime(status.time)},
    };
    return document.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string CSitePayloadCodec::EncodeStatistics(const SiteStatistics& statistics) {
    json senders = json::array();
    for (const SenderCount& sender : statistics.senders)
        senders.push_back({{"senderId", HexId(sender.id)},
                           {"telegrams", sender.telegrams},
                           {"last", FormatIsoTime(sender.last)}});
    const json document = {
        {"schema", kSchemaVersion},
        {"receiver", statistics.receiver},
        {"time", FormatIsoTime(statistics.time)},
        {"published", statistics.published},
        {"dropped", statistics.dropped},
        {"queued", statistics.queued},
        {"senders", std::move(senders)},
    };
    return document.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool CSitePayloadCodec::DecodeTelegram(std::string_view payload, SiteTelegram* out,
                                       std::string* error) {
    const std::optional<json> document = ParseEnvelope(payload, error);
    if (!document)
        return false;
    Reader read(*document, error);
    std::string frameText;
    SYSTEMTIME time;
    // The receiver, sequence, time and frame text are required; the first failure leaves its
    // reason in *error.
    if (!read.Receiver(&out->receiver) ||
        !read.Unsigned("sequence", std::numeric_limits<std::uint64_t>::max(), &out->sequence) ||
        !read.Time("time", &time) || !read.Text("frame", &frameText))
        return false;
    // Sequences count from 1, so 0 is refused.
    if (out->sequence == 0)
        return read.Fail("\"sequence\" starts at 1");

    const std::optional<std::vector<BYTE>> frame = ParseHex(frameText);
    // The frame needs at least the three header bytes and the ORG byte, starting with the two sync
    // bytes.
    if (!frame || frame->size() < kFrameBytesBeforeBody + 1 ||
        (*frame)[0] != TelegramStructure::SYNC_BYTE1 ||
        (*frame)[1] != TelegramStructure::SYNC_BYTE2)
        return read.Fail("\"frame\" is not a serial frame in hexadecimal");
    const BYTE length = (*frame)[2] & 0x1F;
    // The header's length must match the bytes present: length 11 needs 14 bytes, which is 28 hex
    // digits.
    if (frame->size() != kFrameBytesBeforeBody + length)
        return read.Fail("\"frame\" does not have the length its header gives");

    BasicTelegram& t = out->telegram;
    t = BasicTelegram();
    std::memcpy(t.m_serialTelegram, frame->data(), frame->size());
    t.m_length = length;
    t.m_time = time;
    // Decoding starts from a clean result, so "result" is compared with what the decoding itself
    // finds in the frame.
    t.m_errorCode = TelegramStructure::RESULT_OK;
    DecodeFrame(t);

    // The readable fields repeat the frame; a payload that contradicts it is not trusted.
    const json* kind = read.Find("kind", true);
    const json* org = read.Find("org", true);
    const json* status = read.Find("status", true);
    const json* result = read.Find("result", true);
    const json* sender = read.Find("senderId", true);
    // Find writes a reason for each missing key, so when several are missing the reason names the
    // last one.
    if (!kind || !org || !status || !result || !sender)
        return false;
    if (!Equal(*kind, unsigned(t.m_kind)) || !Equal(*org, unsigned{t.m_org}) ||
        !Equal(*status, unsigned{t.m_status}) || !Equal(*result, t.m_errorCode) ||
        !sender->is_string() || sender->get_ref<const json::string_t&>() != HexId(t.m_id))
        return read.Fail("the fields contradict \"frame\"");

    // What the receiver's monitor named the switch; a reader rebuilds it from the frame and
    // needs it only to hand it on.
    out->choice.reset();
    // Optional; when present, it must be from 1 to 4 and must come with a text choiceName.
    if (const json* choice = read.Find("choice", false)) {
        if (!choice->is_number_unsigned() || choice->get<std::uint64_t>() < 1 ||
            choice->get<std::uint64_t>() > 4)
            return read.Fail("\"choice\" is not a choice index from 1 to 4");
        SwitchChoice named;
        named.index = choice->get<int>();
        if (!read.Text("choiceName", &named.name))
            return false;
        out->choice = std::move(named);
    }

    // Cleared first so that values from an earlier use of *out do not remain.
    out->values.clear();
    if (const json* values = read.Find("values", false)) {
        if (!values->is_array())
            return read.Fail("\"values\" is not a list");
        // Each entry needs a text name and a numeric value, either integer or fraction; a unit, if
        // present, must be text. The first bad entry refuses the whole payload.
        for (const json& entry : *values) {
            if (!entry.is_object())
                return read.Fail("a decoded value is not an object");
            Reader field(entry, error);
            DecodedValue value;
            if (!field.Text("name", &value.name))
                return false;
            const json* number = field.Find("value", true);
            if (!number)
                return false;
            if (!number->is_number())
                return read.Fail("a decoded \"value\" is not a number");
            value.value = number->get<double>();
            if (field.Find("unit", false) && !field.Text("unit", &value.unit))
                return false;
            out->values.push_back(std::move(value));
        }
    }
    return true;
}

bool CSitePayloadCodec::DecodeStatus(std::string_view payload, SiteStatus* out,
                                     std::string* error) {
    const std::optional<json> document = ParseEnvelope(payload, error);
    if (!document)
        return false;
    Reader read(*document, error);
    std::string state;
    if (!read.Receiver(&out->receiver) || !read.Text("state", &state) ||
        !read.Time("time", &out->time))
        return false;
    // Only these exact lower-case words pass.
    if (state != "online" && state != "offline")
        return read.Fail("\"state\" is neither online nor offline");
    out->online = state == "online";
    return true;
}

bool CSitePayloadCodec::DecodeStatistics(std::string_view payload, SiteStatistics* out,
                                         std::string* error) {
    const std::optional<json> document = ParseEnvelope(payload, error);
    if (!document)
        return false;
    Reader read(*document, error);
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    if (!read.Receiver(&out->receiver) || !read.Time("time", &out->time) ||
        !read.Unsigned("published", kMax, &out->published) ||
        !read.Unsigned("dropped", kMax, &out->dropped) ||
        !read.Unsigned("queued", kMax, &out->queued))
        return false;
    // The senders list is required even when it is empty.
    const json* senders = read.Find("senders", true);
    if (!senders)
        return false;
    if (!senders->is_array())
        return read.Fail("\"senders\" is not a list");
    out->senders.clear();
    for (const json& entry : *senders) {
        if (!entry.is_object())
            return read.Fail("a sender is not an object");
        Reader field(entry, error);
        SenderCount sender;
        std::string id;
        if (!field.Text("senderId", &id) || !field.Unsigned("telegrams", kMax, &sender.telegrams) ||
            !field.Time("last", &sender.last))
            return false;
        const std::optional<std::vector<BYTE>> bytes = ParseHex(id);
        if (!bytes || bytes->size() != 4)
            return read.Fail("\"senderId\" is not 8 hexadecimal digits");
        // Rebuilds the id most significant byte first, the inverse of HexId.
        sender.id = DWORD{(*bytes)[0]} << 24 | DWORD{(*bytes)[1]} << 16 | DWORD{(*bytes)[2]} << 8 |
                    DWORD{(*bytes)[3]};
        out->senders.push_back(sender);
    }
    return true;
}

} // namespace site
