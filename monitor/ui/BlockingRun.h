#pragma once

#include <chrono>
#include <functional>

// Waits that block the user but not the screen: while the user-interface thread waits, its
// windows keep being painted and timers and posted events keep being handled, whereas mouse,
// keyboard and wheel input is swallowed (not delivered later either), as the please-wait
// window promises.
//
// Threads: call from the user-interface thread only. Posted events are still handled, so a
// caller keeps its own busy flag against an event that would start a second run.

// Runs `job` in a worker thread and returns when it has finished. `job` must not touch
// widgets; whatever it uses is left alone by the user-interface thread meanwhile.
void RunKeepingPainted(const std::function<void()>& job);

// Returns after `duration`.
void WaitKeepingPainted(std::chrono::milliseconds duration);
