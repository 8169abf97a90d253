#pragma once

#include <string>

#include <sys/types.h>

namespace modulesim {

// A stable path to the port for the time the simulator runs: a symbolic link to the pty.
// A link left by an earlier run that has ended is replaced; a link to the pty of a run that
// still goes on (another process of the same program holding that pty's master end) is
// refused, and any other file is never touched. Not synchronised.
class PortSymlink {
public:
    PortSymlink() = default;
    ~PortSymlink() { remove(); }
    PortSymlink(const PortSymlink&) = delete;
    PortSymlink& operator=(const PortSymlink&) = delete;

    // False with a reason in `error`.
    bool create(const std::string& link, const std::string& target, std::string& error);
    // The process id of another process of this program that holds the master end of the
    // pseudo-terminal `ptyPath` ("/dev/pts/N"), or 0 when there is none (or the path names
    // no pseudo-terminal). Reads /proc; processes of other users may stay unseen.
    static pid_t runningSimulatorOf(const std::string& ptyPath);
    // Removes the link while it still points at our target (another run may have taken
    // the path over meanwhile).
    void remove();

private:
    std::string m_link;
    std::string m_target;
};

} // namespace modulesim
