#pragma once

#include <string>

class CSharedLibrary;

// What the main window does for the plug-in manager: the toolkit's part of the host.
// Threads: the user-interface thread.
class CPluginHostWindow {
public:
    virtual ~CPluginHostWindow() = default;

    // Appends an entry `name` with the command `command` to the "Plugins" menu (after a
    // separator when the menu holds exactly one item). False when the window has no such
    // menu.
    virtual bool AppendPluginCommand(int command, const std::string& name) = 0;
    // The library is about to be unloaded (the plug-in's DestroyPlugIn has run): deletes
    // whatever of the plug-in the toolkit still holds (windows of its classes, objects
    // scheduled for deletion), so that no code of the library runs after the unload.
    virtual void ReleasePluginObjects(const CSharedLibrary& library) = 0;
};
