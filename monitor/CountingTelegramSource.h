#pragma once

#include "monitor/LinkwellTelegramSource.h"

#include <cstdint>

namespace monitor {

// The receive buffer of a library facade, with the telegrams taken counted and, beyond a
// limit, refused (they stay in the buffer). Keeps a reference to the facade, which must
// outlive it. Same thread as the source it wraps.
class CCountingTelegramSource final : public ITelegramSource {
public:
    explicit CCountingTelegramSource(CLinkwell& link) : m_inner(link) {}

    bool Take(TelegramStructure::BasicTelegram& out, UINT& count) override;
    const std::string& Receiver() const override { return m_inner.Receiver(); }

    // At most `limit` telegrams are taken in all; 0: no limit.
    void SetLimit(std::uint64_t limit) { m_limit = limit; }
    std::uint64_t Taken() const { return m_taken; }
    bool LimitReached() const { return m_limit != 0 && m_taken >= m_limit; }

private:
    CLinkwellTelegramSource m_inner;
    std::uint64_t m_taken = 0;
    std::uint64_t m_limit = 0;
};

} // namespace monitor
