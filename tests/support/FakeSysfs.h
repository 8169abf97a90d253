#pragma once
// A small sysfs tree as the kernel lays it out for USB serial adapters: the USB device folder
// with its vendor, product and serial number, one folder per interface with its number and
// the tty below it, and /class/tty links whose "device" leads back into the interface.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace monitor_test {

class FakeSysfs {
public:
    explicit FakeSysfs(std::filesystem::path root) : m_root(std::move(root)) {
        std::filesystem::create_directories(m_root / "class" / "tty");
        std::filesystem::create_directories(m_root / "devices");
    }

    const std::filesystem::path& Root() const { return m_root; }

    // A USB device "usb1/<bus>" with one tty per interface: `ttys[i]` on interface i (an
    // empty name leaves the interface without a tty).
    void AddUsbDevice(const std::string& bus, const std::string& vendor, const std::string& product,
                      const std::string& serial, const std::vector<std::string>& ttys) {
        const auto device = m_root / "devices" / "pci0000:00" / "usb1" / bus;
        std::filesystem::create_directories(device);
        Write(device / "idVendor", vendor);
        Write(device / "idProduct", product);
        Write(device / "serial", serial);
        for (std::size_t i = 0; i < ttys.size(); ++i) {
            const auto interface = device / (bus + ":1." + std::to_string(i));
            std::filesystem::create_directories(interface);
            Write(interface / "bInterfaceNumber", "0" + std::to_string(i));
            if (!ttys[i].empty())
                AddTty(ttys[i], interface / ttys[i]);
        }
    }

    // A tty whose device is a platform port (no USB interface above it).
    void AddPlatformTty(const std::string& name) {
        AddTty(name, m_root / "devices" / "platform" / "serial8250" / name);
    }

    // A tty without a device, as virtual terminals and pseudo-terminals are.
    void AddVirtualTty(const std::string& name) {
        const auto folder = m_root / "devices" / "virtual" / "tty" / name;
        std::filesystem::create_directories(folder);
        std::filesystem::create_directory_symlink(folder, m_root / "class" / "tty" / name);
    }

private:
    // `portFolder` is the driver's port folder; the tty class folder sits below it.
    void AddTty(const std::string& name, const std::filesystem::path& portFolder) {
        const auto ttyFolder = portFolder / "tty" / name;
        std::filesystem::create_directories(ttyFolder);
        std::filesystem::create_directory_symlink(std::filesystem::path("../../../") / name,
                                                  ttyFolder / "device");
        std::filesystem::create_directory_symlink(ttyFolder, m_root / "class" / "tty" / name);
    }

    static void Write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file) << text << "\n";
    }

    std::filesystem::path m_root;
};

} // namespace monitor_test
