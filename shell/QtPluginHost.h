#pragma once

#include "shell/pluginhost/PluginHostWindow.h"

#include <QString>

#include <functional>

class QAction;
class QMainWindow;

// The main window's part of the plug-in host in Qt: the plug-in entries of the "&Plugins"
// menu, and the clean-up before a plug-in library is unloaded.
//
// Clean-up: every widget whose class the library defines is deleted, also one the plug-in
// only scheduled with deleteLater; queued events of a deleted object go with it (Qt removes
// them).
//
// The window must outlive this object. Threads: the user-interface thread.
class CQtPluginHost final : public CPluginHostWindow {
public:
    // Makes the action of a plug-in menu entry (command id, text); the window's command
    // table keeps it and its trigger runs the plug-in.
    using ActionMaker = std::function<QAction*(int command, const QString& text)>;

    CQtPluginHost(QMainWindow& window, ActionMaker makeAction);

    // The top-level menu whose text without "&" is "Plugins" in the window's menu bar; false
    // when the window has no menu bar or no such menu.
    bool AppendPluginCommand(int command, const std::string& name) override;
    void ReleasePluginObjects(const CSharedLibrary& library) override;

private:
    QMainWindow& m_window;
    ActionMaker m_makeAction;
};
