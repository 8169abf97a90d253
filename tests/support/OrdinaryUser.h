#pragma once
// Checks that depend on permission bits, which do not bind the administrator: as the
// administrator they run in a child process as the unprivileged user "nobody", so that they
// test the same thing whoever runs the tests.

#include <functional>
#include <string>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace monitor_test {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

inline bool IsAdministrator() {
    return ::geteuid() == 0;
}

// Makes `path` the ordinary user's: as the administrator it is given to "nobody", otherwise
// it is the caller's already. False when that fails.
inline bool GiveToOrdinaryUser(const std::string& path) {
    return !IsAdministrator() || ::chown(path.c_str(), kNobody, kNoGroup) == 0;
}

// What `check` returns when run as an ordinary user: in this process when it is not the
// administrator's, else in a child that has given up the administrator's rights (no
// supplementary groups, group and user "nobody"); false when the child could not change
// user or did not end normally. `check` reports through its result only: the test
// framework's assertions in a child are not seen.
inline bool AsOrdinaryUser(const std::function<bool()>& check) {
    if (!IsAdministrator())
        return check();
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace monitor_test
