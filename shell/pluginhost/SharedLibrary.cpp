/*
 * Wraps a dlopen handle together with the loader's link-map record for it, so symbol lookups can
 * be confined to the library itself. Load keeps both only when both were obtained. Unload and the
 * moves keep them paired, and a moved-from object holds neither.
 */
#include "shell/pluginhost/SharedLibrary.h"

#include <dlfcn.h>
#include <link.h>

#include <utility>

CSharedLibrary::CSharedLibrary(CSharedLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)),
      m_linkMap(std::exchange(other.m_linkMap, nullptr)), m_error(std::move(other.m_error)) {}

CSharedLibrary& CSharedLibrary::operator=(CSharedLibrary&& other) noexcept {
    if (this != &other) {
        Unload();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_linkMap = std::exchange(other.m_linkMap, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

CSharedLibrary::~CSharedLibrary() {
    Unload();
}

bool CSharedLibrary::Load(const std::string& absolutePath) {
    Unload();
    if (absolutePath.empty() || absolutePath.front() != '/') {
        m_error = "'" + absolutePath + "' is not an absolute path";
        return false;
    }
    // Clears any pending error, so the dlerror after a failed dlopen reports this call's reason.
    dlerror();
    void* handle = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        m_error = reason ? reason : "'" + absolutePath + "' could not be loaded";
        return false;
    }
    link_map* map = nullptr;
    // Without the link map Contains cannot work, so the library is closed again and the load
    // fails.
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) {
        dlclose(handle);
        m_error = "'" + absolutePath + "' has no loader record";
        return false;
    }
    m_handle = handle;
    m_linkMap = map;
    m_error.clear();
    return true;
}

void CSharedLibrary::Unload() {
    if (!m_handle)
        return;
    dlclose(std::exchange(m_handle, nullptr));
    m_linkMap = nullptr;
}

void* CSharedLibrary::Symbol(const char* name) const {
    if (!m_handle || !name)
        return nullptr;
    void* address = dlsym(m_handle, name);
    // dlsym also searches the library's dependencies, so an address is kept only when it lies in
    // this library.
    return address && Contains(address) ? address : nullptr;
}

bool CSharedLibrary::Contains(const void* address) const {
    if (!m_linkMap || !address)
        return false;
    Dl_info info{};
    link_map* map = nullptr;
    // dladdr1 with RTLD_DL_LINKMAP yields the link map of the object that holds the address.
    // Comparing that pointer with this library's map identifies the library.
    return dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 &&
           map == m_linkMap;
}
