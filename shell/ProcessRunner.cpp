#include "shell/ProcessRunner.h"

#include "shell/LineSplitter.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Closes its descriptor when it goes.
class CFd {
public:
    explicit CFd(int fd = -1) : m_fd(fd) {}
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    ~CFd() { Close(); }
    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    void Close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

std::string SystemError(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// Spawn settings that give the child a clean start: no blocked signals and the default
// action for SIGPIPE, whatever this process has set for itself.
class CSpawnSettings {
public:
    explicit CSpawnSettings(int pipeWriteEnd) {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&m_actions, pipeWriteEnd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&m_actions, pipeWriteEnd, STDERR_FILENO);
        posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1);

        posix_spawnattr_init(&m_attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&m_attributes, &defaults);
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    CSpawnSettings(const CSpawnSettings&) = delete;
    CSpawnSettings& operator=(const CSpawnSettings&) = delete;
    ~CSpawnSettings() {
        posix_spawnattr_destroy(&m_attributes);
        posix_spawn_file_actions_destroy(&m_actions);
    }
    const posix_spawn_file_actions_t* Actions() const { return &m_actions; }
    const posix_spawnattr_t* Attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

int ExitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Ends a child that is still running and reaps it.
void EndChild(pid_t pid) {
    int status = 0;
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + CProcessRunner::STOP_GRACE;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

bool CProcessRunner::Run(const std::string& program, const std::vector<std::string>& args,
                         std::string& output, int& exitCode, const LineCallback& onLine) {
    m_lastError.clear();
    if (m_stop) {
        m_lastError = "stopped before '" + program + "' was started";
        return false;
    }

    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        m_lastError = SystemError("cannot create a pipe", errno);
        return false;
    }
    CFd readEnd(ends[0]);
    CFd writeEnd(ends[1]);
    // Only our end: the child's end stays blocking, as programs expect of their output.
    ::fcntl(readEnd.Get(), F_SETFL, ::fcntl(readEnd.Get(), F_GETFL) | O_NONBLOCK);

    std::vector<std::string> texts{program};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    int spawned = 0;
    {
        const CSpawnSettings settings(writeEnd.Get());
        spawned = ::posix_spawn(&pid, program.c_str(), settings.Actions(), settings.Attributes(),
                                argv.data(), environ);
    }
    writeEnd.Close(); // else the pipe never reports the end of the child's output
    if (spawned != 0) {
        m_lastError = SystemError("cannot start '" + program + "'", spawned);
        return false;
    }

    CLineSplitter lines;
    // Reads one chunk; false when the pipe has nothing more for now or has ended.
    const auto readChunk = [&] {
        char chunk[CHUNK_SIZE];
        const ssize_t got = ::read(readEnd.Get(), chunk, sizeof chunk);
        if (got > 0) {
            const std::string_view text(chunk, static_cast<std::size_t>(got));
            output.append(text);
            if (onLine)
                lines.Feed(text, onLine);
            return true;
        }
        const int error = got < 0 ? errno : 0;
        if (error != EAGAIN && error != EINTR) // the end of the output, or a broken pipe
            readEnd.Close();
        return error == EINTR;
    };

    int status = 0;
    for (;;) {
        if (m_stop) {
            EndChild(pid);
            m_lastError = "'" + program + "' was stopped";
            return false;
        }
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR) {
            m_lastError = SystemError("cannot wait for '" + program + "'", errno);
            return false;
        }
        if (!readEnd.IsOpen()) {
            // The child closed its output but runs on.
            std::this_thread::sleep_for(POLL_INTERVAL);
            continue;
        }
        pollfd ready{readEnd.Get(), POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(POLL_INTERVAL.count())) > 0)
            readChunk();
    }
    // What the child wrote before it ended is still in the pipe; whatever a program it started
    // writes later is not waited for.
    while (readEnd.IsOpen() && readChunk()) {
    }
    lines.Finish(onLine);
    exitCode = ExitCodeOf(status);
    return true;
}
