#pragma once

#include <string>

namespace modulesim {

// A stable path to the port for the time the simulator runs: a symbolic link to the pty.
// A link left by an earlier run at the same path is replaced; any other file is never
// touched. Not synchronised.
class PortSymlink {
public:
    PortSymlink() = default;
    ~PortSymlink() { remove(); }
    PortSymlink(const PortSymlink&) = delete;
    PortSymlink& operator=(const PortSymlink&) = delete;

    // False with a reason in `error`.
    bool create(const std::string& link, const std::string& target, std::string& error);
    // Removes the link while it still points at our target (another run may have taken
    // the path over meanwhile).
    void remove();

private:
    std::string m_link;
    std::string m_target;
};

} // namespace modulesim
