#include "monitor/FtdiPortFinder.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace monitor {

namespace {

// The first line of a sysfs attribute without its line end; empty when it cannot be read.
std::string ReadAttribute(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line))
        return {};
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

bool IsBelow(const fs::path& path, const fs::path& root) {
    const auto [rootEnd, pathIt] =
        std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return rootEnd == root.end() && pathIt != path.end();
}

// The USB interface folder above a tty's device folder: the first ancestor with an
// interface number, staying inside the sysfs tree.
std::optional<fs::path> InterfaceOf(fs::path device, const fs::path& sysRoot) {
    std::error_code ec;
    while (IsBelow(device, sysRoot)) {
        if (fs::exists(device / "bInterfaceNumber", ec))
            return device;
        device = device.parent_path();
    }
    return std::nullopt;
}

} // namespace

CFtdiPortFinder::CFtdiPortFinder(fs::path sysRoot, fs::path devRoot)
    : m_sysRoot(std::move(sysRoot)), m_devRoot(std::move(devRoot)) {}

std::optional<std::string> CFtdiPortFinder::FindFtdiPort(const std::string& identifier) const {
    // The identifier names channel A; the chip's serial number is the identifier without
    // its channel letter.
    if (identifier.size() < 2)
        return std::nullopt;
    const std::string serial = identifier.substr(0, identifier.size() - 1);

    std::error_code ec;
    const fs::path root = fs::canonical(m_sysRoot, ec);
    if (ec)
        return std::nullopt;
    std::set<std::string> found; // sorted, so that the result does not depend on dir order
    fs::directory_iterator dir(root / "class" / "tty", ec);
    for (; !ec && dir != fs::directory_iterator(); dir.increment(ec)) {
        std::error_code linkError;
        const fs::path device = fs::canonical(dir->path() / "device", linkError);
        if (linkError)
            continue; // virtual terminals and pseudo-terminals have no device
        const std::optional<fs::path> interface = InterfaceOf(device, root);
        if (!interface || ReadAttribute(*interface / "bInterfaceNumber") != CHANNEL_B_INTERFACE)
            continue;
        const fs::path usbDevice = interface->parent_path();
        if (ReadAttribute(usbDevice / "idVendor") != VENDOR_ID ||
            ReadAttribute(usbDevice / "idProduct") != PRODUCT_ID ||
            ReadAttribute(usbDevice / "serial") != serial)
            continue;
        found.insert(dir->path().filename().string());
    }
    if (found.empty())
        return std::nullopt;
    return (m_devRoot / *found.begin()).string();
}

} // namespace monitor
