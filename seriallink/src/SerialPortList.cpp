#include "SerialPortList.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <libserialport.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// Splits "/dev/ttyS12" into "/dev/ttyS" and 12 so that ports sort in numeric order.
std::pair<std::string, unsigned long> SortKey(const std::string& name) {
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') {
        --digits;
    }
    const unsigned long number =
        digits < name.size() ? std::strtoul(name.c_str() + digits, nullptr, 10) : 0;
    return {name.substr(0, digits), number};
}

// The port listing probes built-in UART ports by opening them, since their driver keeps
// placeholders for ports that are not fitted; a fitted port that another program holds
// exclusively fails that probe with EBUSY and would be missing. Add those.
void AddBusyBuiltInPorts(CStringArray& found) {
    std::error_code ec;
    std::filesystem::directory_iterator dir("/sys/class/tty", ec);
    for (; !ec && dir != std::filesystem::directory_iterator(); dir.increment(ec)) {
        std::error_code linkError;
        const std::filesystem::path target = std::filesystem::read_symlink(dir->path(), linkError);
        if (linkError || target.string().find("serial8250") == std::string::npos) {
            continue;
        }
        const std::string name = "/dev/" + dir->path().filename().string();
        if (std::find(found.begin(), found.end(), name) != found.end()) {
            continue;
        }
        const int fd = open(name.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            close(fd); // opened, so the listing rejected it as a placeholder
        } else if (errno == EBUSY) {
            found.push_back(name);
        }
    }
}

} // namespace

void AppendSerialPorts(CStringArray& ports) {
    CStringArray found;
    sp_port** list = nullptr;
    if (sp_list_ports(&list) == SP_OK && list != nullptr) {
        for (sp_port** port = list; *port != nullptr; ++port) {
            if (const char* name = sp_get_port_name(*port)) {
                found.emplace_back(name);
            }
        }
    }
    if (list != nullptr) {
        sp_free_port_list(list);
    }
    AddBusyBuiltInPorts(found);
    std::sort(found.begin(), found.end(),
              [](const std::string& a, const std::string& b) { return SortKey(a) < SortKey(b); });
    ports.insert(ports.end(), found.begin(), found.end());
}
