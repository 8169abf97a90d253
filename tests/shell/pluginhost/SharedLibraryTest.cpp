/*
 * Checks the shared-library wrapper: it loads only by absolute path, gives a reason when loading
 * fails, hands its library on when moved, unloads, and finds only symbols the library itself
 * defines.
 */
#include "PluginTestSupport.h"

#include "shell/pluginhost/SharedLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using plugintest::IsLoaded;
using plugintest::PluginFolder;

TEST(SharedLibrary, LoadsByAbsolutePathOnlyAndUnloads) {
    PluginFolder folder;
    const std::string path = folder.AddPlugin("tp_alpha", "alpha.so");
    CSharedLibrary library;
    // A relative name would make the loader search its library path and folders.
    EXPECT_FALSE(library.Load("alpha.so"));
    EXPECT_FALSE(library.Error().empty());
    EXPECT_FALSE(library.IsLoaded());

    ASSERT_TRUE(library.Load(path)) << library.Error();
    EXPECT_TRUE(IsLoaded(path));
    CSharedLibrary moved = std::move(library);
    // The moved-from object no longer holds the library, so only the moved one unloads it.
    EXPECT_FALSE(library.IsLoaded());
    moved.Unload();
    EXPECT_FALSE(IsLoaded(path));
}

TEST(SharedLibrary, FailsWithAReasonOnWhatIsNoLibrary) {
    PluginFolder folder;
    CSharedLibrary library;
    // A file with a library's ending whose content is plain text.
    EXPECT_FALSE(library.Load(folder.Write("text.so", "not a library")));
    EXPECT_FALSE(library.Error().empty());
    // A missing file fails the same way and leaves nothing loaded.
    EXPECT_FALSE(library.Load(folder.File("missing.so")));
    EXPECT_FALSE(library.IsLoaded());
}

// dlsym searches the libraries a library depends on too; a plug-in's exports are its own.
TEST(SharedLibrary, FindsOnlyWhatTheLibraryItselfDefines) {
    PluginFolder folder;
    const std::string path = folder.AddPlugin("tp_alpha", "alpha.so");
    CSharedLibrary library;
    ASSERT_TRUE(library.Load(path)) << library.Error();
    EXPECT_NE(library.Symbol("GetPluginInfo"), nullptr);
    EXPECT_NE(library.Symbol("InitPlugIn"), nullptr);
    EXPECT_EQ(library.Symbol("NoSuchFunction"), nullptr);

    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    const char* dependencySymbol = "strlen"; // of the C library the plug-in depends on
    // Plain dlsym on the same handle finds strlen through the plug-in's dependency on the C
    // library.
    EXPECT_NE(dlsym(handle, dependencySymbol), nullptr);
    dlclose(handle);
    // Symbol rejects what comes from a dependency, so a plug-in cannot seem to export a function
    // it only links to.
    EXPECT_EQ(library.Symbol(dependencySymbol), nullptr);

    EXPECT_TRUE(library.Contains(library.Symbol("InitPlugIn")));
    // Contains asks whether an address lies within this library; dlopen lives in another library,
    // so the answer is false.
    EXPECT_FALSE(library.Contains(reinterpret_cast<const void*>(&dlopen)));
}
