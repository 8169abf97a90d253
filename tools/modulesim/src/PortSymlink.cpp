/*
 * Keeps a symbolic link that points at the simulator's pseudo-terminal. create refuses to replace
 * anything that is not a link, and refuses a link whose terminal's master end is held by another
 * running process with this program's name, found by scanning /proc. The object remembers the link
 * and its target, so remove deletes the link only while it still points at this run's terminal.
 */
#include "modulesim/PortSymlink.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace modulesim {

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string LinkTarget(const std::string& path) {
    char target[PATH_MAX] = {};
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    // readlink adds no terminating zero, so the returned length bounds the string. An error or an
    // empty target gives an empty string.
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// The entries of a folder without "." and ".."; none when it cannot be read.
std::vector<std::string> DirectoryNames(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// The number N of "/dev/pts/N", or -1.
int PtyIndex(const std::string& path) {
    static const std::string prefix = "/dev/pts/";
    if (path.rfind(prefix, 0) != 0 || path.size() == prefix.size())
        return -1;
    int index = 0;
    for (std::size_t i = prefix.size(); i < path.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(path[i])) || index > 1000000)
            return -1;
        index = index * 10 + (path[i] - '0');
    }
    return index;
}

} // namespace

pid_t PortSymlink::runningSimulatorOf(const std::string& ptyPath) {
    const int index = PtyIndex(ptyPath);
    if (index < 0)
        return 0;
    // Another run of this program holds the pseudo-terminal's master end: the kernel names
    // the terminal of each master descriptor in its fdinfo.
    const std::string ownName = ReadText("/proc/self/comm");
    const std::string indexLine = "tty-index:\t" + std::to_string(index) + "\n";
    const pid_t self = ::getpid();
    // Processes come and go while they are read: whatever vanishes is skipped.
    for (const std::string& name : DirectoryNames("/proc")) {
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c)) != 0;
            }))
            continue;
        // Safe to convert, because the name was just checked to hold digits only.
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        const std::string process = "/proc/" + name;
        if (pid == self || ReadText(process + "/comm") != ownName)
            continue;
        for (const std::string& fd : DirectoryNames(process + "/fd")) {
            const std::string target = LinkTarget(process + "/fd/" + fd);
            // A master descriptor links to the multiplexer device, not to the terminal, so only
            // these entries can hold the port.
            if (target != "/dev/ptmx" && target != "/dev/pts/ptmx")
                continue;
            // The fdinfo line names which terminal this master belongs to, for example
            // "tty-index:\t7\n" for /dev/pts/7.
            if (ReadText(process + "/fdinfo/" + fd).find(indexLine) != std::string::npos)
                return pid;
        }
    }
    return 0;
}

bool PortSymlink::create(const std::string& link, const std::string& target, std::string& error) {
    // Any link this object made earlier is removed first, so the object tracks at most one link.
    remove();
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = link + " exists and is not a symbolic link";
            return false;
        }
        // Taking it over would leave the other run's users on our port, and its end would
        // remove our link.
        const std::string current = LinkTarget(link);
        // Returns 0 when the current target is not a /dev/pts path or no other holder is found;
        // the stale link is then replaced.
        if (const pid_t other = runningSimulatorOf(current); other > 0) {
            error = link + " is the port " + current + " of another corvane-modulesim (pid " +
                    std::to_string(other) +
                    ") that still runs; choose another --symlink path or end that one first";
            return false;
        }
        if (::unlink(link.c_str()) != 0) {
            error = "cannot replace " + link + ": " + std::strerror(errno);
            return false;
        }
    }
    if (::symlink(target.c_str(), link.c_str()) != 0) {
        error = "cannot create symbolic link " + link + ": " + std::strerror(errno);
        return false;
    }
    m_link = link;
    m_target = target;
    return true;
}

void PortSymlink::remove() {
    if (m_link.empty())
        return;
    char target[PATH_MAX] = {};
    const ssize_t n = ::readlink(m_link.c_str(), target, sizeof target - 1);
    // Deleted only while it still points at this run's terminal, because another run may have
    // replaced the link since.
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == m_target)
        ::unlink(m_link.c_str());
    // Cleared in every case, so a second remove does nothing.
    m_link.clear();
    m_target.clear();
}

} // namespace modulesim
