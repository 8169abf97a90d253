#pragma once
// Where the receive poll takes telegrams from: the library's receive buffer
// (CLinkwellTelegramSource), or a queue in tests.

#include "linkwell/BasicTelegram.h"

#include <string>

namespace monitor {

// Called on the user-interface thread; the buffer behind it may be filled by another thread.
class ITelegramSource {
public:
    virtual ~ITelegramSource() = default;
    // Moves the oldest buffered telegram into `out`; `count` receives the number buffered
    // before the removal (0 when empty). False when nothing was buffered.
    virtual bool Take(TelegramStructure::BasicTelegram& out, UINT& count) = 0;
    // The receiver that heard the telegram the last successful Take gave, on a port that
    // relays the telegrams of several receivers (a site); empty otherwise. Valid until the
    // next Take.
    virtual const std::string& Receiver() const {
        static const std::string none;
        return none;
    }
};

} // namespace monitor
