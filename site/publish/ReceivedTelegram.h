#pragma once
// The telegram a site gets, made from the one the monitor engine processed.

#include "site/payload/SiteMessages.h"

#include "linkwell/BasicTelegram.h"

#include <optional>

namespace site {

// The processed telegram carries a switch's choice index in m_org and its product text as
// type name; the site describes the telegram as received, with the choice index beside it.
struct SReceivedTelegram {
    TelegramStructure::BasicTelegram telegram; // decoded again from its frame bytes
    std::optional<site::SwitchChoice> choice;  // switch telegrams only
};

// Empty when `processed` holds no whole frame to decode again (the publisher counts and
// reports such a telegram as refused). Any thread; no shared state.
std::optional<SReceivedTelegram>
ReceivedTelegram(const TelegramStructure::BasicTelegram& processed);

} // namespace site
