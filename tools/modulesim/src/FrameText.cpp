/*
 * Formats frames as one line of text for the telegram log. describeFrame checks the sync bytes and
 * header and names the kind. It then adds the command or answer name for command frames, or
 * decodes radio frames through BasicTelegram, and always ends with the raw bytes in hex. Unknown
 * codes and kinds fall back to a generic name or their hex value instead of failing.
 */
#include "modulesim/FrameText.h"

#include "modulesim/CommandResponder.h"

#include "linkwell/BasicTelegram.h"

#include <algorithm>
#include <cstdio>

namespace modulesim {

using TelegramStructure::BasicTelegram;

namespace {

// Only the low byte is printed, as two upper-case digits: 0x1AB gives AB.
std::string hex2(unsigned v) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", v & 0xFF);
    return text;
}

// Eight upper-case hex digits with leading zeros.
std::string hex8(unsigned v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// Names the kind field, header >> 5; any other kind reads just as "kind".
const char* kindName(int kind) {
    switch (kind) {
    case TelegramStructure::KIND_RRT:
        return "RRT";
    case TelegramStructure::KIND_TRT:
        return "TRT";
    case TelegramStructure::KIND_RCT:
        return "RCT";
    case TelegramStructure::KIND_TCT:
        return "TCT";
    case TelegramStructure::KIND_AIR:
        return "AIR";
    default:
        return "kind";
    }
}

std::string answerName(BYTE code) {
    switch (code) {
    case answer::ERR:
        return "ERR";
    case answer::OK:
        return "OK";
    case answer::RX_SENSITIVITY:
        return "sensitivity";
    case answer::SERIAL_SPEED:
        return "serial speed";
    case answer::SW_VERSION:
        return "software version";
    case answer::IDBASE:
        return "base ID";
    case answer::MODEM_STATUS:
        return "modem status";
    case answer::ERROR_STATISTICS:
        return "error statistics";
    default:
        return "answer 0x" + hex2(code);
    }
}

} // namespace

// Upper-case hex bytes separated by single spaces; an empty vector gives an empty string.
std::string hexBytes(const std::vector<BYTE>& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            text += ' ';
        text += hex2(bytes[i]);
    }
    return text;
}

// Unknown codes give "command 0x" and two hex digits, so the log still shows them.
std::string commandName(BYTE code) {
    switch (code) {
    case command::WR_BOOTLOADER_START:
        return "WR_BOOTLOADER_START";
    case command::SET_RX_SENSITIVITY:
        return "SET_RX_SENSITIVITY";
    case command::SLEEP:
        return "SLEEP";
    case command::RESET:
        return "RESET";
    case command::WR_DB_RESET_STATISTICS:
        return "WR_DB_RESET_STATISTICS";
    case command::WR_DB_TRACE_ON:
        return "WR_DB_TRACE_ON";
    case command::WR_DB_TRACE_OFF:
        return "WR_DB_TRACE_OFF";
    case command::WR_DB_MEMORY:
        return "WR_DB_MEMORY";
    case command::SET_IDBASE:
        return "SET_IDBASE";
    case command::MODEM_ON:
        return "MODEM_ON";
    case command::MODEM_OFF:
        return "MODEM_OFF";
    case command::WR_TEST:
        return "WR_TEST";
    case command::RD_RX_SENSITIVITY:
        return "RD_RX_SENSITIVITY";
    case command::RD_SYS_SERIAL_SPEED:
        return "RD_SYS_SERIAL_SPEED";
    case command::RD_SYS_SW_VERSION:
        return "RD_SYS_SW_VERSION";
    case command::RD_DB_ERROR_STATISTICS:
        return "RD_DB_ERROR_STATISTICS";
    case command::RD_DB_MEMORY:
        return "RD_DB_MEMORY";
    case command::RD_IDBASE:
        return "RD_IDBASE";
    case command::RD_MODEM_STATUS:
        return "RD_MODEM_STATUS";
    case command::WAKE:
        return "WAKE";
    default:
        return "command 0x" + hex2(code);
    }
}

// Returns the description followed by " | " and the raw bytes. Fewer than five bytes, or no sync
// pair at the front, give plain "bytes". A frame whose size does not match its header length is
// marked incomplete; AIR frames are exempt from that check.
std::string describeFrame(const std::vector<BYTE>& frame) {
    const std::string raw = " | " + hexBytes(frame);
    if (frame.size() < 5 || frame[0] != TelegramStructure::SYNC_BYTE1 ||
        frame[1] != TelegramStructure::SYNC_BYTE2)
        return "bytes" + raw;
    const int kind = frame[2] >> 5;
    const int length = frame[2] & 0x1F;
    std::string text = kindName(kind);
    if (kind != TelegramStructure::KIND_AIR && frame.size() != static_cast<size_t>(length) + 3)
        return text + " (incomplete)" + raw;

    // Command and answer frames are named from their code at byte 3, and AIR frames show only
    // their kind. Every other kind is decoded as a radio telegram.
    switch (kind) {
    case TelegramStructure::KIND_TCT:
        text += ' ';
        text += commandName(frame[3]);
        break;
    case TelegramStructure::KIND_RCT:
        text += ' ';
        text += answerName(frame[3]);
        break;
    case TelegramStructure::KIND_AIR:
        break;
    default: {
        // The frame is copied into a BasicTelegram so that its own decoding fills m_typeName, m_id
        // and m_valid.
        BasicTelegram t;
        std::copy(frame.begin(), frame.end(), t.m_serialTelegram);
        t.m_length = static_cast<BYTE>(length);
        t.decapsulateRRT();
        if (length == 12) {
            // Module type 1: the status sits before the subtelegram count.
            t.m_status = frame[12];
            t.decodeTypeName();
        }
        text += " " + t.m_typeName;
        // A length of 11 or more gives at least 14 bytes, so bytes 4 to 7 and byte 12 exist.
        // Length 12 adds the subtelegram count at byte 13.
        if (length >= 11) {
            text += " id " + hex8(t.m_id) + " data ";
            text += hexBytes({frame.begin() + 4, frame.begin() + 8});
            text += " status " + hex2(frame[12]);
            if (length == 12)
                text += " subtelegrams " + std::to_string(frame[13]);
        }
        // A frame the telegram reports as not valid is still described in full, with this mark
        // added.
        if (!t.m_valid)
            text += " (wrong checksum)";
        break;
    }
    }
    return text + raw;
}

} // namespace modulesim
