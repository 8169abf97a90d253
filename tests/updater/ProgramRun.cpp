/*
 * Runs a program as a child process and collects its standard output and error within a timeout.
 * The environment is the parent's environ with the requested changes applied, and argv starts with
 * the program path. Start uses posix_spawn when no user is given. Otherwise it forks, drops
 * groups, gid and uid, then execs, and a close-on-exec pipe tells the parent whether exec
 * succeeded. Run reads both pipes until both close or the deadline passes, kills the child on
 * timeout and always reaps it.
 */
#include "ProgramRun.h"

#include <cerrno>
#include <csignal>
#include <optional>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX requires the program to declare environ itself.
extern char** environ;

namespace updater_test {

namespace {

// "NAME=value" replaces any entry for NAME and a bare "NAME" removes it; changes apply in order,
// so {"A=1", "A"} leaves no A.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        result.emplace_back(*entry);
    }
    for (const std::string& change : changes) {
        const std::string name = change.substr(0, change.find('='));
        std::erase_if(result, [&](const std::string& entry) {
            // Comparing with "NAME=" keeps "PATH" from matching "PATHEXT=...".
            return entry.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (change.find('=') != std::string::npos) {
            result.push_back(change);
        }
    }
    return result;
}

// The pointers point into texts, so texts must outlive them and must not be resized; the final
// null is the terminator exec requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// The user a child runs as; none: the parent's.
struct SUser {
    uid_t uid;
    gid_t gid;
};

// Starts the child with standard input from /dev/null and both output streams into the
// pipes. Async-signal-safe calls only after fork(): the test may run threads.
pid_t Start(const std::string& program, std::vector<char*>& argv, std::vector<char*>& envp, int out,
            int err, const std::optional<SUser>& user) {
    // No user given: posix_spawn runs the child as the parent's user.
    if (!user) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 0 is opened on /dev/null in the child.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out, 1);
        posix_spawn_file_actions_adddup2(&actions, err, 2);
        pid_t pid = -1;
        const int spawned =
            ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns an error number instead of setting errno, so only zero means
        // started.
        return spawned == 0 ? pid : -1;
    }
    // Close-on-exec: a successful exec closes the child's write end, and the parent reads EOF.
    int ready[2] = {-1, -1};
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int input = ::open("/dev/null", O_RDONLY);
        if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::setgroups(0, nullptr) != 0 || ::setgid(user->gid) != 0 || ::setuid(user->uid) != 0) {
            const char failed = 1;
            // One byte tells the parent that setup failed; the result is ignored because the child
            // can do nothing more.
            [[maybe_unused]] const ssize_t told = ::write(ready[1], &failed, 1);
            ::_exit(127);
        }
        ::execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve failed.
        const char failed = 1;
        [[maybe_unused]] const ssize_t told = ::write(ready[1], &failed, 1);
        ::_exit(127);
    }
    ::close(ready[1]);
    if (pid < 0) {
        ::close(ready[0]);
        return -1;
    }
    // The write end closes on exec: no byte means the program runs.
    char failed = 0;
    ssize_t got = 0;
    // Blocks until the child writes a byte or its write end closes on exec or exit; the parent's
    // own copy was closed above, otherwise EOF would never come. EINTR retries the read.
    while ((got = ::read(ready[0], &failed, 1)) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    // Setup or exec failed: the child is reaped so no zombie remains, and the caller sees -1.
    if (got > 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return -1;
    }
    return pid;
}

SProgramResult Run(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& environment, std::chrono::milliseconds timeout,
                   const std::optional<SUser>& user) {
    SProgramResult result;
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    // Close-on-exec keeps the child from inheriting these pipes; only the copies dup'd onto
    // descriptors 1 and 2 stay open there.
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        return result;
    }
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return result;
    }
    // argv[0] is the program path, followed by the given arguments.
    std::vector<std::string> argTexts{program};
    argTexts.insert(argTexts.end(), args.begin(), args.end());
    std::vector<std::string> envTexts = ChangedEnvironment(environment);
    std::vector<char*> argv = Pointers(argTexts);
    std::vector<char*> envp = Pointers(envTexts);

    // The parent then closes its write ends so the read ends report EOF once the child and its
    // descendants close theirs.
    const pid_t pid = Start(program, argv, envp, outPipe[1], errPipe[1], user);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (pid < 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return result;
    }
    // started is set only after the child is known to run; every earlier return leaves it false.
    result.started = true;

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    // Number of pipes still open; reading stops when both have reached EOF.
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // On timeout the child is killed; the loop ends, any open pipes are closed below, and
        // waitpid reaps the killed child.
        if (left.count() <= 0) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        // A failed poll, such as one interrupted by a signal, retries with the time left
        // recomputed.
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            // Closed streams are skipped; poll also ignores negative descriptors.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof(buffer));
            // EOF or any error other than EINTR closes that stream; EINTR retries on the next
            // round.
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // After a timeout one or both read ends may still be open.
    for (pollfd& entry : fds) {
        if (entry.fd >= 0) {
            ::close(entry.fd);
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal, including the timeout kill, gets -1.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace

SProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& environment,
                          std::chrono::milliseconds timeout) {
    // No user: the child is started with posix_spawn as the current user.
    return Run(program, args, environment, timeout, std::nullopt);
}

SProgramResult RunProgramAs(uid_t uid, gid_t gid, const std::string& program,
                            const std::vector<std::string>& args,
                            const std::vector<std::string>& environment,
                            std::chrono::milliseconds timeout) {
    // Changing users needs privilege; without it setgroups or setuid fails, the child reports the
    // failure, and started stays false.
    return Run(program, args, environment, timeout, SUser{uid, gid});
}

} // namespace updater_test
