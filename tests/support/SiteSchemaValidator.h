#pragma once
// Checks site payloads against the published JSON Schema with a complete validator (the
// Python jsonschema package, draft 2020-12), as other tools would read them: every keyword
// of the schema counts, not only what the codec's own tests look at.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace site {

// The reasons why payloads do not validate against `schemaFile`, one line each naming the
// payload by its position (from 1); empty when all validate. A validator that cannot run
// is a reason too.
inline std::vector<std::string> SchemaViolations(const std::string& schemaFile,
                                                 const std::vector<std::string>& payloads) {
    static const char* const kScript = R"(import json, sys
from jsonschema import Draft202012Validator
schema = json.load(open(sys.argv[1], encoding="utf-8"))
Draft202012Validator.check_schema(schema)
validator = Draft202012Validator(schema)
for n, line in enumerate(open(sys.argv[2], encoding="utf-8"), 1):
    for error in validator.iter_errors(json.loads(line)):
        print("payload %d: %s" % (n, error.message.replace("\n", " ")))
)";
    char payloadFile[] = "/tmp/corvane-site-payloads-XXXXXX";
    const int fd = mkstemp(payloadFile);
    if (fd < 0)
        return {"cannot create a file for the payloads"};
    close(fd);
    {
        std::ofstream out(payloadFile);
        for (const std::string& payload : payloads)
            out << payload << '\n';
    }
    char outputFile[] = "/tmp/corvane-site-validation-XXXXXX";
    const int outFd = mkstemp(outputFile);
    if (outFd < 0) {
        std::remove(payloadFile);
        return {"cannot create a file for the validator's output"};
    }
    std::vector<std::string> args{"/usr/bin/python3", "-c", kScript, schemaFile, payloadFile};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outFd, STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(outFd);
    int status = 0;
    const bool ran = spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status);
    std::vector<std::string> lines;
    {
        std::ifstream in(outputFile);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    std::remove(payloadFile);
    std::remove(outputFile);
    if (!ran || WEXITSTATUS(status) != 0)
        lines.insert(lines.begin(), "the validator (python3 with jsonschema) did not run to its "
                                    "end; is the package python3-jsonschema installed?");
    return lines;
}

} // namespace site
