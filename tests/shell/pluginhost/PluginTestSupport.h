#pragma once
// What the tests of the plug-in host share: the calls the test plug-ins recorded, and folders
// of plug-in files made for one test.

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef TEST_PLUGIN_DIR
#error "TEST_PLUGIN_DIR must name the folder of the test plug-ins"
#endif
#ifndef PROGRAM_LIBRARY_DIR
#error "PROGRAM_LIBRARY_DIR must name the program's build folder"
#endif

namespace plugintest {

// Every call the test plug-ins recorded ("Alpha:InitPlugIn", ...), in order.
std::vector<std::string>& Records();

// The records that start with `prefix`.
inline std::vector<std::string> RecordsOf(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& record : Records())
        if (record.rfind(prefix, 0) == 0)
            found.push_back(record);
    return found;
}

inline bool Recorded(const std::string& record) {
    const auto& records = Records();
    return std::find(records.begin(), records.end(), record) != records.end();
}

// True while the library of `path` is loaded in this process.
inline bool IsLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

// A fresh folder, removed with the object. Test plug-ins are copied in under file names the
// test chooses: each copy is a library of its own, loaded fresh by each test.
class PluginFolder {
public:
    PluginFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "corvane-plugins-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        m_path = pattern;
    }
    ~PluginFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    PluginFolder(const PluginFolder&) = delete;
    PluginFolder& operator=(const PluginFolder&) = delete;

    std::string Path() const { return m_path.string(); }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

    // Copies the test plug-in `plugin` ("tp_alpha") in as `name`; returns the copy's path.
    std::string AddPlugin(const std::string& plugin, const std::string& name) const {
        std::filesystem::copy_file(std::filesystem::path(TEST_PLUGIN_DIR) / (plugin + ".so"),
                                   m_path / name);
        return File(name);
    }
    // Links a library of the program's build folder ("liblinkwell.so") in as `name`.
    std::string LinkProgramLibrary(const std::string& library, const std::string& name) const {
        std::filesystem::create_symlink(std::filesystem::path(PROGRAM_LIBRARY_DIR) / library,
                                        m_path / name);
        return File(name);
    }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(File(name), std::ios::binary) << text;
        return File(name);
    }

private:
    std::filesystem::path m_path;
};

} // namespace plugintest
