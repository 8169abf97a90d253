// Feeds arbitrary bytes to the decoders of a site's payloads, as a broker may deliver them
// from any client, and checks that what decodes survives its own encoding unchanged.

#include "site/payload/SitePayloadCodec.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view payload(reinterpret_cast<const char*>(data), size);
    std::string error;

    site::SiteTelegram telegram;
    if (site::CSitePayloadCodec::DecodeTelegram(payload, &telegram, &error)) {
        site::SiteTelegram again;
        if (!site::CSitePayloadCodec::DecodeTelegram(
                site::CSitePayloadCodec::EncodeTelegram(telegram), &again, &error) ||
            again.sequence != telegram.sequence || again.receiver != telegram.receiver ||
            std::memcmp(again.telegram.m_serialTelegram, telegram.telegram.m_serialTelegram,
                        TelegramStructure::SERIAL_TELEGRAM_SIZE) != 0)
            std::abort();
    } else if (error.empty()) {
        std::abort(); // a refusal always says why
    }

    site::SiteStatus status;
    error.clear();
    if (!site::CSitePayloadCodec::DecodeStatus(payload, &status, &error) && error.empty())
        std::abort();

    site::SiteStatistics statistics;
    error.clear();
    if (site::CSitePayloadCodec::DecodeStatistics(payload, &statistics, &error)) {
        site::SiteStatistics again;
        if (!site::CSitePayloadCodec::DecodeStatistics(
                site::CSitePayloadCodec::EncodeStatistics(statistics), &again, &error) ||
            again.senders.size() != statistics.senders.size())
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
