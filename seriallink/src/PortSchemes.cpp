#include "linkwell/PortSchemes.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace linkwell {
namespace {

std::string Lower(std::string text) {
    // The cast to unsigned char keeps std::tolower defined for bytes above 0x7F.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct SchemeTable {
    std::mutex lock;
    std::map<std::string, PortDeviceFactory> factories;
};

SchemeTable& Table() {
    // A function-local static is built on first use, and the language makes that construction
    // thread-safe.
    static SchemeTable table;
    return table;
}

} // namespace

BOOL RegisterPortScheme(const std::string& scheme, PortDeviceFactory factory) {
    if (scheme.empty() || !factory)
        return FALSE;
    SchemeTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // Registering a scheme again, in any case, replaces the earlier factory.
    table.factories[Lower(scheme)] = std::move(factory);
    return TRUE;
}

BOOL UnregisterPortScheme(const std::string& scheme) {
    SchemeTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // Returns FALSE when no factory was registered under that scheme.
    return table.factories.erase(Lower(scheme)) > 0 ? TRUE : FALSE;
}

std::vector<std::string> RegisteredPortSchemes() {
    SchemeTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    std::vector<std::string> schemes;
    // Map order, so the names come back sorted and lower-cased.
    for (const auto& entry : table.factories)
        schemes.push_back(entry.first);
    return schemes;
}

std::unique_ptr<CDeviceBase> CreateDeviceForPort(const std::string& port) {
    const auto end = port.find("://");
    // "COM1" has no "://" and "://x" has an empty scheme; both give nullptr.
    if (end == std::string::npos || end == 0)
        return nullptr;
    PortDeviceFactory factory;
    {
        SchemeTable& table = Table();
        std::lock_guard<std::mutex> guard(table.lock);
        const auto found = table.factories.find(Lower(port.substr(0, end)));
        if (found == table.factories.end())
            return nullptr;
        // Copied so the call below needs no lock.
        factory = found->second;
    }
    // The factory runs outside the lock: it may be slow or register something itself.
    return factory();
}

} // namespace linkwell
