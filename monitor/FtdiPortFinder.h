#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace monitor {

// Finds the serial port of the second channel of a dual-channel USB module (vendor 0x0403,
// product 0x6010). The library lists such a module by the identifier of its first channel,
// which is the chip's USB serial number followed by the channel letter ("FT4ABC12A"); the
// radio module's serial line is on channel B, USB interface 1 of that device. The kernel
// shows the tty of that interface in sysfs below the interface's folder.
//
// Both roots are injectable so that tests run on a fake tree. Reads files only; no error is
// reported beyond "no port", since a module without a tty (driver not bound, no rights) is
// simply not linked to a port. Threads: any; no state is changed.
class CFtdiPortFinder {
public:
    static constexpr const char* VENDOR_ID = "0403";
    static constexpr const char* PRODUCT_ID = "6010";
    static constexpr const char* CHANNEL_B_INTERFACE = "01";

    // `sysRoot`: the sysfs mount ("/sys"); `devRoot`: the folder of the device nodes ("/dev").
    explicit CFtdiPortFinder(std::filesystem::path sysRoot = "/sys",
                             std::filesystem::path devRoot = "/dev");

    // The device path of channel B of the module whose first channel is `identifier`, or
    // nothing: for an empty identifier, for no such module, or when it has no tty on
    // interface 1. With several matches the tty that sorts first is taken.
    std::optional<std::string> FindFtdiPort(const std::string& identifier) const;

private:
    std::filesystem::path m_sysRoot;
    std::filesystem::path m_devRoot;
};

} // namespace monitor
