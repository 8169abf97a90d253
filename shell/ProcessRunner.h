#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Runs another program as a child process and captures what it prints.
//
// The program gets the argument vector as given (no shell, no PATH search: `program` is a
// path), this process's environment, /dev/null as standard input, and one pipe for both
// standard output and standard error; no other descriptor of this process reaches it. The
// pipe is read in chunks of up to CHUNK_SIZE bytes: each chunk is appended to the output text
// and cut into lines (CR, LF or CR LF; see CLineSplitter) for the optional line callback,
// which runs on the thread that called Run. A last line without line end is passed at the
// end.
//
// Run returns once the program has ended, even when a program it started in turn still holds
// the pipe open (that program's later output is not read).
//
// Threads: Run blocks its caller; one Run at a time per runner. Stop may be called from any
// thread at any time.
class CProcessRunner {
public:
    using LineCallback = std::function<void(const std::string& line)>;

    static constexpr std::size_t CHUNK_SIZE = 100;
    // How long a stopped program has to end after SIGTERM before it gets SIGKILL.
    static constexpr std::chrono::milliseconds STOP_GRACE{1000};
    // How often Run looks for the program's end and for a stop request while the pipe is quiet.
    static constexpr std::chrono::milliseconds POLL_INTERVAL{50};

    CProcessRunner() = default;
    CProcessRunner(const CProcessRunner&) = delete;
    CProcessRunner& operator=(const CProcessRunner&) = delete;

    // Runs `program` with `args` (argv[1] onwards) and waits for its end, without a time
    // limit. True when the program was started and has ended: `exitCode` then holds its exit
    // status as the system gives it (0 to 255, so a program that exits with -1 gives 255; a
    // program ended by a signal gives 128 + the signal number). False when it could not be
    // started or the run was stopped; `exitCode` is then unchanged and LastError says why.
    // `output` receives everything read, also on a stopped run.
    bool Run(const std::string& program, const std::vector<std::string>& args, std::string& output,
             int& exitCode, const LineCallback& onLine = {});

    // Ends a running program (SIGTERM, then SIGKILL after STOP_GRACE) and makes Run return
    // false within about STOP_GRACE + POLL_INTERVAL. Sticky: a later Run starts nothing.
    void Stop() { m_stop = true; }
    bool IsStopped() const { return m_stop; }

    // Why the last Run returned false; empty after a successful one.
    const std::string& LastError() const { return m_lastError; }

private:
    std::atomic<bool> m_stop{false};
    std::string m_lastError;
};
