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
    const std::string& Receiver() const override { return m_receiver; }

private:
    CLinkwell& m_link;
    std::string m_receiver;
};

} // namespace monitor
