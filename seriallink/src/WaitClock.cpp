/*
 * Returns one shared steady clock, built once on first call by a function-local static.
 */
#include "WaitClock.h"

#include "SteadyWaitClock.h"

CWaitClock::~CWaitClock() = default;

std::shared_ptr<CWaitClock> CWaitClock::System() {
    static const std::shared_ptr<CWaitClock> clock = std::make_shared<CSteadyWaitClock>();
    return clock;
}
