/*
 * Keeps the running state and remaining count of a timer-driven send loop, which Start arms and
 * each Tick consumes, and checks the period bounds the dialogs accept.
 */
#include "sending/SendLoop.h"

namespace sending {

void CSendLoop::Start(std::int64_t number) {
    m_running = true;
    m_counted = number > 0;
    m_remaining = m_counted ? number : 0;
}

// With Start(2) the ticks give Send, Send, then Stop, which also clears m_running.
CSendLoop::ETick CSendLoop::Tick() {
    if (!m_running)
        return ETick::Stop;
    if (m_counted) {
        if (m_remaining <= 0) {
            m_running = false;
            return ETick::Stop;
        }
        --m_remaining;
    }
    return ETick::Send;
}

bool CSendLoop::CommandPeriodAccepted(std::int64_t periodMs) {
    return periodMs >= kMinCommandPeriodMs;
}

std::int64_t CSendLoop::SensorPeriod(std::uint32_t minutes, std::uint32_t milliseconds) {
    // Widening to 64 bits before multiplying keeps the product from wrapping; 2 minutes and 500 ms
    // give 120500.
    return std::int64_t{minutes} * 60000 + milliseconds;
}

bool CSendLoop::SensorPeriodAccepted(std::int64_t periodMs) {
    return periodMs > 0 && periodMs <= kMaxSensorPeriodMs;
}

} // namespace sending
