#pragma once
// Small stand-in programs for the tests of running other programs: shell scripts written to a
// test folder.

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace shell_test {

// Writes `body` as a "/bin/sh" script to `path` and makes it executable. Write scripts before
// any program is started: a script still open for writing in a started child cannot run.
inline bool WriteScript(const std::string& path, const std::string& body) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "#!/bin/sh\n" << body;
        if (!out)
            return false;
    }
    return ::chmod(path.c_str(), 0755) == 0;
}

// A stand-in for the update checker: writes its arguments, one a line, to
// "<its folder>/args.<its process id>", prints `lines` lines of varying length with varying
// line ends, runs `before` and ends with `exitCode`.
inline std::string FakeCheckerScript(int exitCode, int lines, const std::string& before = "") {
    return "here=$(dirname \"$0\")\n"
           "printf '%s\\n' \"$@\" > \"$here/args.$$\"\n"
           "i=0\n"
           "while [ $i -lt " +
           std::to_string(lines) +
           " ]; do\n"
           "  case $((i % 3)) in\n"
           "    0) printf 'Checking for update, line %d\\n' $i ;;\n"
           "    1) printf 'line %d with a longer text to cross the read chunks ..........\\r\\n' "
           "$i ;;\n"
           "    *) printf 'line %d\\r' $i ;;\n"
           "  esac\n"
           "  i=$((i + 1))\n"
           "done\n" +
           before + "\nexit " + std::to_string(exitCode) + "\n";
}

// Reads a file's lines; an empty list when it cannot be read.
inline std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// True while a process with that id runs (a zombie that nobody reaped counts as ended).
inline bool ProcessRuns(int pid) {
    if (pid <= 0)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return false;
    // "pid (name) S ...": the state follows the closing parenthesis.
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

} // namespace shell_test
