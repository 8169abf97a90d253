#pragma once
// JSON payloads of a site's topics (layout in docs/corvane-site.schema.json): encoding for
// the publisher and strict decoding for readers. A payload that is not ours, is cut short,
// has another schema version or contradicts its own frame is refused with a one-line
// reason; decoding never throws and never reads beyond the payload.
//
// Stateless; every function may be called from any thread.

#include "site/payload/SiteMessages.h"

#include <string>
#include <string_view>

namespace site {

class CSitePayloadCodec {
public:
    // The telegram's JSON. The fields that describe the telegram are taken from its frame
    // (see FrameTelegram), never from fields a monitor may have changed. The frame must be
    // whole (see IsWholeFrame).
    static std::string EncodeTelegram(const SiteTelegram& message);
    static std::string EncodeStatus(const SiteStatus& status);
    static std::string EncodeStatistics(const SiteStatistics& statistics);

    // Each fills *out and returns true, or returns false with the reason in *error (out is
    // then unspecified). The telegram is rebuilt from its frame exactly as the receiving
    // thread decodes it, with the receiver's time stamp in this machine's local time.
    static bool DecodeTelegram(std::string_view payload, SiteTelegram* out, std::string* error);
    static bool DecodeStatus(std::string_view payload, SiteStatus* out, std::string* error);
    static bool DecodeStatistics(std::string_view payload, SiteStatistics* out, std::string* error);

    // The telegram as its frame alone gives it, decoded as the receiving thread decodes a
    // frame from the module (ORG byte, data bytes, sender, status and the library's type
    // name), with the telegram's time stamp and receive result. What a monitor made of the
    // telegram afterwards (the choice index of a switch telegram in m_org, a product text
    // as type name) does not survive. The frame must be whole (see IsWholeFrame).
    static TelegramStructure::BasicTelegram
    FrameTelegram(const TelegramStructure::BasicTelegram& telegram);

    // TRUE when the telegram holds a complete frame (sync bytes, a length of at least the
    // ORG byte, the frame read to its end): what a reader can rebuild it from.
    static bool IsWholeFrame(const TelegramStructure::BasicTelegram& telegram);
    // The data bytes of a telegram as the log shows them (between ORG and sender ID, or the
    // body of a command answer).
    static std::vector<BYTE> DataBytes(const TelegramStructure::BasicTelegram& telegram);
};

} // namespace site
