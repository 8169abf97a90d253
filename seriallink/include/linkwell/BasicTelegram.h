#pragma once

#include "linkwell/ErrorCodes.h"
#include "linkwell/ErrorHandler.h"
#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TelegramStructure {

// Frame layout: A5 5A, header (kind in bits 7..5, length L in bits 4..0), ORG, body,
// checksum over header..last body byte. L counts ORG..checksum, so a frame is L+3 bytes.
inline constexpr BYTE SYNC_BYTE1 = 0xA5;
inline constexpr BYTE SYNC_BYTE2 = 0x5A;
inline constexpr int SERIAL_TELEGRAM_SIZE = 35;
inline constexpr BYTE RADIO_TELEGRAM_LENGTH = 11; // L of every radio telegram (14-byte frame)
inline constexpr BYTE MAX_TCT_DATA_BYTES = 29;

// Message kinds, header bits 7..5.
enum MessageKind : int {
    KIND_RRT = 0, // radio telegram received
    KIND_TRT = 3, // radio telegram to transmit
    KIND_RCT = 4, // answer of the module to a command
    KIND_TCT = 5, // command to the module
    KIND_AIR = 7, // on-air telegram, always sent as 14 bytes
};

// Telegram types (ORG byte of radio telegrams).
enum Org : BYTE {
    ORG_RPS = 5,
    ORG_1BS = 6,
    ORG_4BS = 7,
    ORG_CREC = 8,
    ORG_SYS = 9,
    ORG_6DT = 10,
    ORG_MDA = 11,
};

// Result codes: RESULT_OK and ERR_* (ErrorCodes.h).

// One serial telegram: the frame as on the wire plus its decoded fields. Copied by value;
// the receiving thread fills the frame bytes, m_length, m_time and m_errorCode, then
// decodes. Not synchronised: one thread at a time.
class LINKWELL_EXPORT BasicTelegram : public CErrorHandler {
public:
    BYTE m_serialTelegram[SERIAL_TELEGRAM_SIZE];
    BYTE m_length; // L from the header
    BYTE m_org;    // telegram type or command code
    int m_kind;    // MessageKind
    BOOL m_valid;  // checksum right (received) or frame built (sent)
    std::string m_typeName;
    SYSTEMTIME m_time; // local time of reception
    DWORD m_errorCode; // ResultCode of the receive
    BYTE m_status;
    std::int64_t m_data;           // 4 or 6 data bytes as one big-endian number
    DWORD m_id;                    // sender ID (low 16 bits only for 6DT)
    std::vector<BYTE> m_dataBytes; // data bytes of a radio telegram of another ORG
    BYTE m_dataCount;
    BYTE m_dataOffset;

    BasicTelegram();
    BasicTelegram(const BasicTelegram&) = default;
    // Takes the type name and data bytes over instead of copying them; those two are then
    // unspecified in `other`, which stays usable. Telegrams pass the receive buffer this way.
    BasicTelegram(BasicTelegram&& other) noexcept;
    // Copies every telegram field; the target keeps its own error holder.
    BasicTelegram& operator=(const BasicTelegram& other);
    // As the copy, but takes the text and data bytes over; the target keeps its error holder.
    BasicTelegram& operator=(BasicTelegram&& other) noexcept;
    ~BasicTelegram() override;

    BOOL FormatErrorMsg(UINT code, std::string& text) override;

    // Sums positions 2..L+1; stores the sum in *out when given. TRUE when it matches byte L+2.
    BOOL checksum(BYTE* out);
    // Decodes a received radio telegram. TRUE even when the checksum was wrong (then
    // m_valid is FALSE and m_errorCode 604).
    BOOL decapsulateRRT();
    // Decodes a received command answer; FALSE on a wrong checksum. When both pointers are
    // given, copies the L-2 data bytes to `data` (room for 29 bytes) and their count.
    BOOL decapsulateRCT(BYTE* data, BYTE* count);
    // Builds a kind-3 frame from m_length, m_org, m_status, m_data and m_id. The frame
    // must be cleared beforehand (the status is ORed in). FALSE with 608 for an ORG that
    // has no data/ID layout.
    BOOL encapsulateTRT();
    // Builds a kind-5 command frame; `data` may be null (body left as is). FALSE with 609
    // for more than 29 data bytes.
    BOOL encapsulateTCT(BYTE org, const BYTE* data, BYTE count);

    BOOL decodeDataID();
    BOOL encodeDataID();
    BOOL decodeTypeName();

protected:
    virtual void clearVar();
    static void CopyStruct(const BasicTelegram& from, BasicTelegram& to);

private:
    BOOL decapsulateCommon();
};

} // namespace TelegramStructure
