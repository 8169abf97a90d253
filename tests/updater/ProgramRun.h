#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace updater_test {

struct SProgramResult {
    bool started = false;
    bool timedOut = false;
    int exitStatus = -1; // the status as the parent sees it (0..255); -1 when killed
    std::string out;     // standard output
    std::string err;     // standard error
};

// Runs `program` with the argument vector `args` (without argv[0]; no shell) and the
// current environment changed by `environment`: "NAME=value" sets, "NAME" removes.
// Collects both output streams; a program still running after `timeout` is killed.
SProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& environment,
                          std::chrono::milliseconds timeout = std::chrono::seconds(90));

// The same as another user: the child gives up the administrator's rights (no
// supplementary groups, `gid`, `uid`) before it runs `program`. Needs the administrator;
// `started` is false when the change of user fails.
SProgramResult RunProgramAs(uid_t uid, gid_t gid, const std::string& program,
                            const std::vector<std::string>& args,
                            const std::vector<std::string>& environment,
                            std::chrono::milliseconds timeout = std::chrono::seconds(90));

} // namespace updater_test
