#pragma once
// Lets a test wait until another thread of this process sleeps in a blocking call (a lock, a
// condition, a poll), so that it can tell "waiting" from "not there yet" without a timed
// guess.

#include <chrono>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace testutil {

// The calling thread's kernel id, for WaitUntilBlocked.
inline pid_t CurrentThreadId() {
    return gettid();
}

// True once the thread `tid` sleeps (state S or D in /proc); false when it does not within
// `limit`, or has ended.
inline bool WaitUntilBlocked(pid_t tid,
                             std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream stat(path);
        std::string line;
        if (!std::getline(stat, line)) {
            return false;
        }
        // "tid (name) S ...": the name may hold spaces and parentheses, the state follows
        // the last ')'.
        const std::string::size_type close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size()) {
            const char state = line[close + 2];
            if (state == 'S' || state == 'D') {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace testutil
