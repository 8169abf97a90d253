#pragma once

#include <string>

// One shared library loaded with dlopen, unloaded when the object goes (or on Unload).
//
// Loading resolves every undefined symbol at once (a library that needs something the
// program does not have fails to load instead of failing later) and keeps the library's
// symbols to itself. Only absolute paths are loaded, so the loader never searches its
// library path or the current directory.
//
// Symbol finds only what the library itself defines: dlsym would also find the symbols of the
// libraries it depends on, so that any library linking one that exports GetPluginInfo would
// look like a plug-in.
//
// Move-only. Threads: the user-interface thread (dlerror is per thread).
class CSharedLibrary {
public:
    CSharedLibrary() = default;
    CSharedLibrary(const CSharedLibrary&) = delete;
    CSharedLibrary& operator=(const CSharedLibrary&) = delete;
    CSharedLibrary(CSharedLibrary&& other) noexcept;
    CSharedLibrary& operator=(CSharedLibrary&& other) noexcept;
    ~CSharedLibrary();

    // Loads `absolutePath` (after unloading what this object held). False when the path is
    // not absolute or the library cannot be loaded; Error() then tells why.
    bool Load(const std::string& absolutePath);
    // Unloads the library; nothing when none is loaded.
    void Unload();
    bool IsLoaded() const { return m_handle != nullptr; }
    // The reason of the last failed Load; empty after a successful one.
    const std::string& Error() const { return m_error; }

    // The address of `name` when the library itself defines it, else null.
    void* Symbol(const char* name) const;
    template <typename F> F Function(const char* name) const {
        return reinterpret_cast<F>(Symbol(name));
    }
    // True when `address` lies in this library's code or data (for example an object's type
    // information: the object's class is defined in the library).
    bool Contains(const void* address) const;

private:
    void* m_handle = nullptr;
    void* m_linkMap = nullptr; // the loader's record of this library
    std::string m_error;
};
