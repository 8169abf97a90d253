#pragma once
// Where the engine hands every received radio telegram that passed the filter, besides the
// log: the site publisher in the program, a recording fake in tests. The monitor itself
// knows no broker.

#include "linkwell/BasicTelegram.h"

#include <string>

namespace monitor {

// Called on the user-interface thread. No call may block: a slow or absent peer must cost
// the receive path nothing.
class ITelegramPublishSink {
public:
    virtual ~ITelegramPublishSink() = default;
    // Receiving starts. False, with the reason in *error for the user, when publishing was
    // asked for but cannot start (bad setting, unusable credentials); nothing is then
    // published until the next Begin. True also when publishing is switched off.
    virtual bool Begin(std::string* error) = 0;
    // One telegram after the filter, decoded, with its receive time. Ignored outside
    // Begin/End.
    virtual void Publish(const TelegramStructure::BasicTelegram& telegram) = 0;
    // Receiving stopped: what is queued is handed on and the peers learn the receiver is
    // gone, without holding up the caller. Idempotent.
    virtual void End() = 0;
};

} // namespace monitor
