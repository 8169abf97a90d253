/*
 * Rebuilds the telegram from its frame bytes through the payload codec. When ChoiceIndexOf finds
 * an index, the choice's index and type name are attached. A telegram without a whole frame gives
 * nothing.
 */
#include "site/publish/ReceivedTelegram.h"

#include "monitor/ChoiceIndex.h"

#include "site/payload/SitePayloadCodec.h"

namespace site {

std::optional<SReceivedTelegram>
ReceivedTelegram(const TelegramStructure::BasicTelegram& processed) {
    if (!site::CSitePayloadCodec::IsWholeFrame(processed))
        return std::nullopt;
    SReceivedTelegram result{site::CSitePayloadCodec::FrameTelegram(processed), std::nullopt};
    if (const auto index = monitor::ChoiceIndexOf(result.telegram))
        result.choice = site::SwitchChoice{index->index, index->typeName};
    return result;
}

} // namespace site
