/*
 * Decodes module answers by their ORG into the optional fields of a view; each recognised ORG
 * fills only its own fields from the data bytes starting at frame position 4, and the two fixed
 * lists give the entries those indices select.
 */
#include "sending/TctAnswerDecoder.h"

#include <cstdio>

namespace sending {

namespace {

constexpr BYTE kAnswerSensitivity = 0x88;
constexpr BYTE kAnswerSerialSpeed = 0x8A;
constexpr BYTE kAnswerSwVersion = 0x8C;
constexpr BYTE kAnswerIdBase = 0x98;
constexpr BYTE kAnswerModemStatus = 0xA8;

// Maps the answer's speed code to the list index; an unknown code gives nothing, so the speed list
// keeps its selection.
std::optional<int> SerialSpeedIndex(BYTE code) {
    switch (code) {
    case 0x40:
        return 0;
    case 0x20:
        return 1;
    case 0x0F:
        return 2;
    case 0x0A:
        return 3;
    default:
        return std::nullopt;
    }
}

} // namespace

const std::vector<std::string>& CTctAnswerDecoder::SerialSpeeds() {
    static const std::vector<std::string> speeds{"9.6", "19.2", "38.4", "57.8"};
    return speeds;
}

const std::vector<std::string>& CTctAnswerDecoder::Sensitivities() {
    static const std::vector<std::string> entries{"LOW", "HIGH"};
    return entries;
}

STctAnswerView CTctAnswerDecoder::Decode(const TelegramStructure::BasicTelegram& answer) {
    const BYTE* d = answer.m_serialTelegram + 4;
    STctAnswerView view;
    char text[32];
    switch (answer.m_org) {
    case kAnswerSensitivity:
        view.sensitivityIndex = d[0];
        break;
    case kAnswerSerialSpeed:
        view.serialSpeedIndex = SerialSpeedIndex(d[0]);
        break;
    case kAnswerSwVersion:
        // Unpadded digits, so bytes 02 01 0A 03 read as "2.1.A.3".
        std::snprintf(text, sizeof text, "%X.%X.%X.%X", d[0], d[1], d[2], d[3]);
        view.swVersion = text;
        break;
    case kAnswerIdBase:
        // Padded to two digits each, so 00 8A 12 FF gives "008A12FF".
        std::snprintf(text, sizeof text, "%02X%02X%02X%02X", d[0], d[1], d[2], d[3]);
        view.baseId = text;
        break;
    case kAnswerModemStatus:
        // Any non-zero first byte counts as ON; the next two bytes form the ID.
        view.modemStatus = d[0] != 0 ? "ON" : "OFF";
        std::snprintf(text, sizeof text, "%02X%02X", d[1], d[2]);
        view.modemRxId = text;
        break;
    default:
        break;
    }
    return view;
}

} // namespace sending
