/*
 * Builds the module's command frames and decodes its answers. A command is a code plus nine data
 * bytes, which Frame wraps as a TCT telegram. Decode accepts only RCT telegrams, unpacks them,
 * picks the answer kind from the org byte and reads data and ID bytes straight from fixed
 * positions in the serial frame.
 */
#include "plugins/moduleconfig/SensorModuleProtocol.h"

#include <algorithm>
#include <cstdio>

using TelegramStructure::BasicTelegram;

namespace {

// Positions in an answer frame: DB3..DB0, then the four ID bytes.
constexpr int DB3 = 4;
// The ID bytes follow the four data bytes, so ID3 = DB3 + 4.
constexpr int ID3 = 8;

} // namespace

CSensorModuleProtocol::SCommand CSensorModuleProtocol::Read() {
    return {CMD_READ, {}};
}

CSensorModuleProtocol::SCommand CSensorModuleProtocol::WriteThresholds(BYTE ad0, BYTE ad1,
                                                                       BYTE ad2) {
    // The order is reversed: WriteThresholds(10, 20, 30) gives the bytes 30, 20, 10 and then six
    // zeros.
    return {CMD_WRITE_THRESHOLDS, {ad2, ad1, ad0, 0, 0, 0, 0, 0, 0}};
}

CSensorModuleProtocol::SCommand CSensorModuleProtocol::WriteManufacturerCode(DWORD code) {
    // Only the low 24 bits are sent: code 0x12345678 gives 0x34, 0x56, 0x78, and the guard fills
    // bytes 3 to 8.
    SCommand command{
        CMD_WRITE_MANUFACTURER_CODE,
        {static_cast<BYTE>(code >> 16), static_cast<BYTE>(code >> 8), static_cast<BYTE>(code)}};
    std::copy(MANUFACTURER_CODE_GUARD.begin(), MANUFACTURER_CODE_GUARD.end(),
              command.bytes.begin() + 3);
    return command;
}

BasicTelegram CSensorModuleProtocol::Frame(const SCommand& command) {
    BasicTelegram telegram;
    telegram.encapsulateTCT(command.code, command.bytes.data(),
                            static_cast<BYTE>(command.bytes.size()));
    return telegram;
}

CSensorModuleProtocol::SAnswer CSensorModuleProtocol::Decode(BasicTelegram& telegram) {
    SAnswer answer;
    if (telegram.m_kind != TelegramStructure::KIND_RCT)
        return answer;
    // Sets m_org, which chooses the case below; the frame bytes are then read directly.
    telegram.decapsulateRCT(nullptr, nullptr);
    const BYTE* frame = telegram.m_serialTelegram;
    switch (telegram.m_org) {
    case ANSWER_IDENTITY:
        answer.kind = EAnswerKind::Identity;
        // The four ID bytes, most significant first: 01 02 03 04 gives 0x01020304.
        answer.chipId = (DWORD{frame[ID3]} << 24) | (DWORD{frame[ID3 + 1]} << 16) |
                        (DWORD{frame[ID3 + 2]} << 8) | frame[ID3 + 3];
        answer.manufacturerCode =
            DWORD{frame[DB3]} * 65536 + DWORD{frame[DB3 + 1]} * 256 + frame[DB3 + 2];
        break;
    case ANSWER_THRESHOLDS:
        answer.kind = EAnswerKind::Thresholds;
        // Stored reversed so that index 0 is AD0: DB3, DB2, DB1 = 30, 20, 10 gives {10, 20, 30},
        // the same order WriteThresholds takes.
        answer.thresholds = {frame[DB3 + 2], frame[DB3 + 1], frame[DB3]};
        break;
    case ANSWER_WRITE_FAILED:
        answer.kind = EAnswerKind::WriteFailed;
        break;
    case ANSWER_WRITE_CONFIRMED:
        answer.kind = EAnswerKind::WriteConfirmed;
        break;
    case ANSWER_VERSION: {
        answer.kind = EAnswerKind::Version;
        char text[16];
        // Each byte as uppercase hex without padding: 1, 2, 0x0A, 0 gives "1.2.A.0". The longest
        // result is 11 characters, so 16 bytes hold it.
        std::snprintf(text, sizeof text, "%X.%X.%X.%X", frame[DB3], frame[DB3 + 1], frame[DB3 + 2],
                      frame[DB3 + 3]);
        answer.version = text;
        break;
    }
    default:
        break;
    }
    return answer;
}
