#pragma once
// The receiving thread's notifications for a program without an event loop: messages are
// queued and the main loop takes them with Wait.

#include "linkwell/NotifyTarget.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace logger {

struct SNotifyMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// PostMessage may be called from any thread and returns at once; Wait is for one thread.
// Messages of the number given as `telegramMessage` (one per buffered telegram, many
// thousands a second) are dropped: the main loop takes the telegrams on its own tick.
class CQueueNotifyTarget final : public CNotifyTarget {
public:
    explicit CQueueNotifyTarget(UINT telegramMessage) : m_telegramMessage(telegramMessage) {}

    void PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Waits until a message was posted, Wake was called or `timeout` passed, then moves
    // every queued message into `out` (appended, in the order posted).
    void Wait(std::chrono::milliseconds timeout, std::deque<SNotifyMessage>& out);
    // Wakes a Wait at once (from any thread, not from a signal handler).
    void Wake();

private:
    const UINT m_telegramMessage;
    std::mutex m_lock;
    std::condition_variable m_posted;
    std::deque<SNotifyMessage> m_queue;
    bool m_woken = false;
};

} // namespace logger
