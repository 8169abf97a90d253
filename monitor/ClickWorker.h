#pragma once
// Click messages on a thread of their own. Asking the desktop's accessibility bus blocks
// until the target program answers (up to the bus timeout per call): on the window's thread
// a hung target would stall the receive tick, and the program's own windows, which that
// thread serves, could never answer.

#include "monitor/DesktopWindows.h"
#include "monitor/ViolationActions.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace monitor {

// Submit, WaitIdle and the destructor are called on one thread (the user-interface thread);
// the clicks run on the worker thread, which starts with the first one, one click at a
// time in the order submitted. Each result goes back through `post`, which must hand the
// function to the submitting thread (the window posts it as an event); `post` is called on
// the worker thread.
class CClickWorker {
public:
    using Post = std::function<void(std::function<void()> call)>;
    using Done = std::function<void(ClickResult result)>;

    explicit CClickWorker(Post post);
    // Clicks still waiting are dropped; the one running is waited for (at most the bus
    // timeout per call it still makes).
    ~CClickWorker();
    CClickWorker(const CClickWorker&) = delete;
    CClickWorker& operator=(const CClickWorker&) = delete;

    // Queues a click to `target` through `windows`, which from now on is used by the
    // worker thread only and must outlive the click. `done` (may be empty) gets the result
    // through `post`. A click without `done` (a violation's) is not queued when the same
    // target already waits for its turn: a hung target does not pile up clicks.
    void Submit(IDesktopWindows& windows, ClickTarget target, Done done);

    // Returns when every click submitted so far has run and its result has been posted.
    void WaitIdle();

private:
    struct Job {
        IDesktopWindows* windows;
        ClickTarget target;
        Done done;
    };
    void Run();

    Post m_post;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_waiting;
    bool m_running = false; // a click is being sent
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace monitor
