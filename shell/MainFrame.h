#pragma once

#include "messagebox/MessageService.h"
#include "monitor/DesktopWindows.h"
#include "monitor/SettingsStore.h"

#include "linkwell/Linkwell.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CAboutBox;
class CCorvaneView;
class CDlgPluginSelect;
class CHelpWindow;
class CMonitorStatusBar;
class CPluginManager;
class CQtPluginHost;
class CScriptDialog;
class CSendDialogs;
class CUpdateCheck;
namespace site {
class CSitePublishSink;
}
class QAction;
class QMenu;
class QToolBar;

// The main window: menu bar, toolbar, the monitor view and the status bar. Every command is
// a QAction reached by its command identifier (see CommandIds.h); commands of functions that
// this program version does not offer yet exist but stay disabled (IsPending). The window
// owns the seven sending dialogs of the "&Send telegram" menu (children of the window); they
// send through the program's module object, ModulCom::ref(nullptr).
//
// Help is shown in a help window of the program (CHelpWindow) on the pages beside the program;
// the log file and the folders are opened by the view, through its replaceable desktop
// actions. The update checker "renewer" is looked up in the program folder;
// its checks post their notice to the view, and the window ends the checks still running when
// it is destroyed, before the view goes (see CUpdateCheck). The referenced link, settings and
// message service must outlive the window. Threads: the user-interface thread.
//
// The window owns the plug-in manager: "&Load Plug Ins" and the "&Plugins" menu entries of
// activated plug-ins (commands 40000 on) reach it here. When the window goes, after the view
// has closed the link, every plug-in is unloaded (its windows and their queued events gone
// first).
class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    struct SAccelerator {
        QKeySequence keys;
        int command;
    };

    static constexpr const char* TITLE = "Corvane";
    static constexpr int MIN_CLIENT_SIZE = 200;
    static constexpr int TOOLBAR_BUTTON_SIZE = 34;

    CMainFrame(CLinkwell& link, CSettingsStore& settings, CMessageService& messages,
               QWidget* parent = nullptr);
    ~CMainFrame() override;

    CCorvaneView& View() const { return *m_view; }
    CMonitorStatusBar& MonitorStatusBar() const { return *m_statusBar; }
    QToolBar& ToolBar() const { return *m_toolBar; }
    CSendDialogs& SendDialogs() const { return *m_sendDialogs; }
    // A "&Send telegram" command (600 to 607) is offered while the view is connected, its
    // current module type can transmit and the command's dialog is not open.
    bool IsSendCommandEnabled(int command) const;
    // Sets the enabled state of the "&Send telegram" commands; part of UpdateCommandStates,
    // and done whenever a sending dialog opens or closes.
    void UpdateSendCommands();
    // The action of a command; null for an unknown one.
    QAction* Action(int command) const;
    // The top-level menu whose text, without "&", equals `text`; null when there is none.
    QMenu* TopMenu(const QString& text) const;
    // Commands of the toolbar from left to right; 0 stands for a separator.
    static const std::vector<int>& ToolBarCommands();
    static const std::vector<SAccelerator>& Accelerators();
    // A command whose function comes with a later program version.
    static bool IsPending(int command);

    // The folder that holds the help ("help/index.html"), "WhatsNew.txt" and the update
    // checker "renewer".
    void SetProgramFolder(const QString& folder);
    QString HelpFilePath() const;
    QString WhatsNewPath() const;

    // Shows the help pages in the help window; a missing or unreadable page is reported
    // with its path and false returned.
    bool OpenHelp();
    // The help window; null until help was first shown.
    CHelpWindow* HelpWindow() const { return m_helpWindow; }
    // A new About box over this window; the caller shows it.
    CAboutBox* CreateAboutBox();
    // Shows the About box, modal to this window, without blocking the caller.
    void ShowAboutBox();
    // Enables the commands that depend on the monitor's state (statistics lines, log file,
    // link and module type: the "&Send telegram" commands).
    void UpdateCommandStates();
    // Starts an update check in the background: without window at start-up, with window for
    // "Check for updates...".
    void StartUpdateCheck(bool window);
    CUpdateCheck& UpdateCheck() const { return *m_updateCheck; }

    // The plug-in host; it looks for plug-ins in the program's folder.
    CPluginManager& PluginManager() const { return *m_plugins; }
    // "&Load Plug Ins": discovers the plug-ins, then activates all of them.
    void LoadPlugins();
    // At start-up: LoadPlugins when the setting m_bAutoloadPlugins is on.
    void AutoloadPlugins();
    // A new "Corvane Plugin Manager" dialog over this window (it discovers the plug-ins as it
    // is made); the caller shows it.
    CDlgPluginSelect* CreatePluginManagerDialog();
    // "&Plugin Manager...": the dialog, modal to this window, without blocking the caller.
    void ShowPluginManager();

    // "Scripting (WARNING Experimental!)": the script editor, not modal; a second command
    // raises the open one. Closing the window asks about a script not saved first (and stays
    // open on Cancel).
    void ShowScriptEditor();
    // The open script editor; null when none is open.
    CScriptDialog* ScriptEditor() const;
    // Closes the window without asking anything (a termination signal): changes not saved
    // in the script editor are dropped.
    void CloseWithoutQuestions();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildAccelerators();
    QAction* NewAction(int command, const QString& text, std::function<void()> handler = {});
    void ForwardEditCommand(int command);
    // The profile file whose profiles give the published values.
    std::string SiteProfileFile() const;

    CSettingsStore& m_settings;
    CMessageService& m_messages;
    CCorvaneView* m_view = nullptr;
    CMonitorStatusBar* m_statusBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    CSendDialogs* m_sendDialogs = nullptr;
    std::map<int, QAction*> m_actions;
    CHelpWindow* m_helpWindow = nullptr;
    QString m_programFolder;
    std::unique_ptr<CUpdateCheck> m_updateCheck;
    std::unique_ptr<CQtPluginHost> m_pluginHost;
    std::unique_ptr<CPluginManager> m_plugins;
    std::unique_ptr<site::CSitePublishSink> m_sitePublish;
    std::unique_ptr<monitor::IDesktopWindows> m_desktopWindows;
    QPointer<CScriptDialog> m_scriptDialog;
    bool m_bNoQuestions = false;
};
