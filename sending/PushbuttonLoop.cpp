/*
 * Drives the pushbutton loop. Start records both waiting times and the count, and picks the first
 * timer from the button state. Each Tick counts one telegram and swaps timers until the count
 * stops: a press after the push timer, a release after the release timer.
 */
#include "sending/PushbuttonLoop.h"

namespace sending {

bool CPushbuttonLoop::Accepts(std::uint32_t timeBeforePushMs, std::uint32_t timeBeforeReleaseMs) {
    return timeBeforePushMs >= CSendLoop::kMinCommandPeriodMs &&
           timeBeforeReleaseMs >= CSendLoop::kMinCommandPeriodMs;
}

CPushbuttonLoop::STimer CPushbuttonLoop::Start(bool pushed, std::uint32_t timeBeforePushMs,
                                               std::uint32_t timeBeforeReleaseMs,
                                               std::int64_t number) {
    m_beforePush = timeBeforePushMs;
    m_beforeRelease = timeBeforeReleaseMs;
    m_count.Start(number);
    // A held button starts on the release timer, so the loop never presses twice in a row.
    return pushed ? STimer{kTimerRelease, m_beforeRelease} : STimer{kTimerPush, m_beforePush};
}

CPushbuttonLoop::SStep CPushbuttonLoop::Tick(UINT timerId) {
    SStep step;
    // The count is checked before acting, so the tick that ends the count sends nothing.
    if (m_count.Tick() == CSendLoop::ETick::Stop) {
        step.stop = true;
        return step;
    }
    step.press = timerId == kTimerPush;
    step.next =
        step.press ? STimer{kTimerRelease, m_beforeRelease} : STimer{kTimerPush, m_beforePush};
    return step;
}

} // namespace sending
