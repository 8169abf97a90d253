#include "modulesim/PortSymlink.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace modulesim {

bool PortSymlink::create(const std::string& link, const std::string& target, std::string& error) {
    remove();
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = link + " exists and is not a symbolic link";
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
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == m_target)
        ::unlink(m_link.c_str());
    m_link.clear();
    m_target.clear();
}

} // namespace modulesim
