/*
 * Builds a free radio telegram from its type and its field bytes, which sit at frame positions 4
 * and on. SetType picks the ORG and zeroes the fields a one-data-byte type cannot use, ApplyHead
 * rewrites the sync bytes, header and ORG, and Build completes the telegram through the telegram's
 * own radio framing.
 */
#include "sending/TrtFreeFrame.h"

#include <cstdio>

namespace sending {

using TelegramStructure::BasicTelegram;

namespace {

constexpr int kFirstField = 4; // frame position of field 0

} // namespace

CTrtFreeFrame::CTrtFreeFrame() {
    Reset();
}

const std::vector<std::string>& CTrtFreeFrame::TypeNames() {
    static const std::vector<std::string> names{"RPS", "1BS", "4BS", "CREC", "6DT"};
    return names;
}

// Any type that is not one of the four named gives the RPS ORG.
BYTE CTrtFreeFrame::Org(int type) {
    switch (type) {
    case T1BS:
        return TelegramStructure::ORG_1BS;
    case T4BS:
        return TelegramStructure::ORG_4BS;
    case CREC:
        return TelegramStructure::ORG_CREC;
    case T6DT:
        return TelegramStructure::ORG_6DT;
    default:
        return TelegramStructure::ORG_RPS;
    }
}

// The labels cover every field but the last; 6DT has six data bytes and a two-byte ID, the others
// four data bytes and four ID bytes.
std::array<std::string, CTrtFreeFrame::kFieldCount - 1> CTrtFreeFrame::Labels(int type) {
    if (type == T6DT)
        return {"Data Byte 5:", "Data Byte 4:", "Data Byte 3:", "Data Byte 2:",
                "Data Byte 1:", "Data Byte 0:", "ID Byte 1:",   "ID Byte 0:"};
    return {"Data Byte 3:", "Data Byte 2:", "Data Byte 1:", "Data Byte 0:",
            "ID Byte 3:",   "ID Byte 2:",   "ID Byte 1:",   "ID Byte 0:"};
}

std::array<bool, CTrtFreeFrame::kFieldCount> CTrtFreeFrame::Editable(int type) {
    if (type == T4BS || type == T6DT)
        return {true, true, true, true, true, true, true, true, true};
    // One data byte: Data Byte 3, the ID and the status.
    return {true, false, false, false, true, true, true, true, true};
}

void CTrtFreeFrame::Reset() {
    m_telegram = BasicTelegram();
    m_type = RPS;
    SetType(RPS);
    m_telegram.m_length = TelegramStructure::RADIO_TELEGRAM_LENGTH;
    ApplyHead();
}

void CTrtFreeFrame::Clear() {
    for (int k = 0; k < kFieldCount; ++k)
        SetField(k, 0);
    m_telegram.m_length = TelegramStructure::RADIO_TELEGRAM_LENGTH;
    ApplyHead();
    SetType(m_type);
}

void CTrtFreeFrame::SetType(int type) {
    // A type outside RPS to 6DT falls back to RPS.
    m_type = (type >= RPS && type <= T6DT) ? type : RPS;
    m_telegram.m_org = Org(m_type);
    // Types with one data byte get fields 1 to 3 zeroed, the fields Editable marks as locked for
    // them.
    if (!Editable(m_type)[1])
        for (int k = 1; k <= 3; ++k)
            SetField(k, 0);
    // Position 3 is written here too, so the frame's ORG byte follows a type change without
    // ApplyHead.
    m_telegram.m_serialTelegram[3] = m_telegram.m_org;
}

void CTrtFreeFrame::SetField(int field, BYTE value) {
    // Field k lives at frame position 4 + k; out-of-range fields are ignored.
    if (field >= 0 && field < kFieldCount)
        m_telegram.m_serialTelegram[kFirstField + field] = value;
}

BYTE CTrtFreeFrame::Field(int field) const {
    if (field < 0 || field >= kFieldCount)
        return 0;
    return m_telegram.m_serialTelegram[kFirstField + field];
}

const BasicTelegram& CTrtFreeFrame::Build() {
    m_telegram.m_length = TelegramStructure::RADIO_TELEGRAM_LENGTH;
    m_telegram.decodeDataID();
    // The status byte stands in the frame as edited; taking it over keeps the type name
    // that the log shows in step with it.
    m_telegram.m_status = Field(kStatusField);
    m_telegram.encapsulateTRT();
    return m_telegram;
}

std::string CTrtFreeFrame::Preview() {
    const BasicTelegram& telegram = Build();
    std::string text;
    char item[4];
    // The length counts three bytes fewer than the frame, so this prints every frame byte as a "XX
    // " item.
    for (int i = 0; i < telegram.m_length + 3; ++i) {
        std::snprintf(item, sizeof item, "%02X ", telegram.m_serialTelegram[i]);
        text += item;
    }
    return text;
}

void CTrtFreeFrame::ApplyHead() {
    BYTE* frame = m_telegram.m_serialTelegram;
    frame[0] = TelegramStructure::SYNC_BYTE1;
    frame[1] = TelegramStructure::SYNC_BYTE2;
    // The kind sits in the top three bits above the length.
    frame[2] = static_cast<BYTE>(m_telegram.m_length | (m_telegram.m_kind << 5));
    frame[3] = m_telegram.m_org;
}

} // namespace sending
