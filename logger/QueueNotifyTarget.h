#pragma once
// The receiving thread's notifications for a program without an event loop: messages are
// queued and the main loop takes them with Wait.

#include "linkwell/NotifyTarget.h"

#include <atomic>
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
// thousands a second) are not queued: the main loop takes the telegrams on its own tick, and
// only a Wait that asked for it is ended by the first of them.
class CQueueNotifyTarget final : public CNotifyTarget {
public:
    explicit CQueueNotifyTarget(UINT telegramMessage) : m_telegramMessage(telegramMessage) {}

    void PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Waits until a message was posted, Wake was called, `timeout` passed or, with
    // `wakeOnTelegram`, a telegram was announced; then moves every queued message into `out`
    // (appended, in the order posted).
    void Wait(std::chrono::milliseconds timeout, std::deque<SNotifyMessage>& out,
              bool wakeOnTelegram = false);
    // Wakes a Wait at once (from any thread, not from a signal handler).
    void Wake();

private:
    const UINT m_telegramMessage;
    std::mutex m_lock;
    std::condition_variable m_posted;
    std::deque<SNotifyMessage> m_queue;
    bool m_woken = false;
    std::atomic<bool> m_wakeOnTelegram{false};
};

} // namespace logger
