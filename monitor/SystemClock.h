#pragma once

#include "monitor/Clock.h"

namespace monitor {

// The real local time of the machine. Thread-safe.
class CSystemClock final : public IClock {
public:
    SYSTEMTIME Now() override;
};

} // namespace monitor
