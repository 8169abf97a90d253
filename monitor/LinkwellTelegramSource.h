#pragma once

#include "monitor/TelegramSource.h"

#include "linkwell/Linkwell.h"

namespace monitor {

// The receive buffer of a library facade. Keeps a reference to the facade, which must
// outlive it.
class CLinkwellTelegramSource final : public ITelegramSource {
public:
    explicit CLinkwellTelegramSource(CLinkwell& link) : m_link(link) {}
    bool Take(TelegramStructure::BasicTelegram& out, UINT& count) override;

private:
    CLinkwell& m_link;
};

} // namespace monitor
