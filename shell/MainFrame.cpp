#include "shell/MainFrame.h"

#include "atspi/AtspiWindows.h"
#include "modulcom/ApiLogView.h"
#include "modulcom/ModulCom.h"

#include "shell/AboutBox.h"
#include "shell/Artwork.h"
#include "shell/CommandIds.h"
#include "shell/DlgPluginSelect.h"
#include "shell/HelpWindow.h"
#include "shell/QtPluginHost.h"
#include "shell/UpdateCheck.h"
#include "shell/VersionInfo.h"
#include "shell/pluginhost/PluginManager.h"
#include "shell/scripteditor/ScriptDialog.h"
#include "site/publish/ui/SitePublishDlg.h"

#include "sending/ui/SendDialogs.h"

#include "monitor/WindowMessages.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/MonitorStatusBar.h"

#include "site/publish/SitePublishSink.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>

#include <set>

CMainFrame::CMainFrame(CLinkwell& link, CSettingsStore& settings, CMessageService& messages,
                       QWidget* parent)
    : QMainWindow(parent), m_settings(settings), m_messages(messages),
      m_programFolder(QCoreApplication::applicationDirPath()) {
    // Other programs find the window by this name.
    setObjectName(QString::fromStdString(CVersionInfo::WindowClassName()));
    setWindowTitle(QString::fromLatin1(TITLE));
    setWindowIcon(artwork::ProgramIcon());

    m_statusBar = new CMonitorStatusBar(this);
    setStatusBar(m_statusBar);
    m_view = new CCorvaneView(link, settings, messages, this);
    m_view->SetStatusBar(m_statusBar);
    // Click messages of time-limit violations reach other programs' windows over the
    // desktop's accessibility bus. The program's own windows are clicked too: the clicks run
    // beside the user-interface thread, which answers the bus for them.
    m_desktopWindows = std::make_unique<atspi::CAtspiWindows>(
        atspi::CAtspiWindows::DEFAULT_TIMEOUT_MS, atspi::CAtspiWindows::EOwnWindows::Found);
    m_view->SetDesktopWindows(m_desktopWindows.get());
    setCentralWidget(m_view);
    corvane_api::SetLogView(m_view);
    // What passes the filter also goes to the site, when the setting asks for it; the
    // publisher's notices reach the log list as the update notice does.
    m_sitePublish = std::make_unique<site::CSitePublishSink>(
        settings, SiteProfileFile(), [target = &m_view->NotifyTarget()](const std::string& line) {
            target->PostMessage(UM_UPDATE_NOTICE, 0,
                                reinterpret_cast<LPARAM>(new std::string(line)));
        });
    m_view->SetPublishSink(m_sitePublish.get());
    m_updateCheck = std::make_unique<CUpdateCheck>(
        m_view->NotifyTarget(),
        CUpdateCheck::ProgramIn(QFile::encodeName(m_programFolder).toStdString()));
    m_sendDialogs = new CSendDialogs(ModulCom::ref(nullptr), messages, settings.m_TCTFree, this);
    connect(m_sendDialogs, &CSendDialogs::OpenChanged, this, &CMainFrame::UpdateSendCommands);

    BuildMenus();
    BuildToolBar();
    BuildAccelerators();
    m_pluginHost = std::make_unique<CQtPluginHost>(*this, [this](int command, const QString& text) {
        return NewAction(command, text, [this, command] { m_plugins->RunByCommand(command); });
    });
    m_plugins = std::make_unique<CPluginManager>(messages, *m_pluginHost);
    for (const auto& [command, action] : m_actions)
        if (IsPending(command))
            action->setEnabled(false);
    connect(m_view, &CCorvaneView::CommandStateChanged, this, &CMainFrame::UpdateCommandStates);
    // Detection probes the ports with the link: the dialogs and plug-ins send nothing then.
    connect(m_view, &CCorvaneView::DetectionRunning, this,
            [](bool running) { ModulCom::ref(nullptr).HoldSending(running); });
    for (QAction* top : menuBar()->actions())
        if (QMenu* menu = top->menu())
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    UpdateCommandStates();

    setMinimumSize(MIN_CLIENT_SIZE, MIN_CLIENT_SIZE + menuBar()->sizeHint().height());
}

CMainFrame::~CMainFrame() {
    // The checks post to the view, which goes with the window's children after this body.
    m_updateCheck->Shutdown();
    // The view closes the link while this window is still whole: closing runs the event
    // loop, and a half-destroyed window must not get events. After that neither the view nor
    // the dialogs may reach this window's commands.
    m_view->Shutdown();
    // A click under way still uses the desktop's windows, which go with this window.
    m_view->Session().ViolationActions().WaitForClicks();
    m_view->SetDesktopWindows(nullptr);
    // Publishing ended with the link; waits for "offline" to go out (or its short grace).
    m_view->SetPublishSink(nullptr);
    m_sitePublish.reset();
    // The plug-ins got the last telegrams; their windows may still use the view's log.
    m_plugins->UnloadAll();
    disconnect(m_view, nullptr, this, nullptr);
    disconnect(m_sendDialogs, nullptr, this, nullptr);
    delete m_sendDialogs;
    if (corvane_api::LogView() == m_view)
        corvane_api::SetLogView(nullptr);
}

QAction* CMainFrame::NewAction(int command, const QString& text, std::function<void()> handler) {
    auto* action = new QAction(text, this);
    action->setObjectName(QStringLiteral("command%1").arg(command));
    action->setData(command);
    if (handler)
        connect(action, &QAction::triggered, this, std::move(handler));
    m_actions[command] = action;
    return action;
}

QAction* CMainFrame::Action(int command) const {
    const auto it = m_actions.find(command);
    return it == m_actions.end() ? nullptr : it->second;
}

QMenu* CMainFrame::TopMenu(const QString& text) const {
    for (QAction* action : menuBar()->actions()) {
        if (QMenu* menu = action->menu();
            menu && QString(action->text()).remove(QLatin1Char('&')) == text)
            return menu;
    }
    return nullptr;
}

std::string CMainFrame::SiteProfileFile() const {
    // As the profile viewer finds it: the current folder's file, else the shipped one.
    const char* name = "profiles.xml";
    if (QFile::exists(QString::fromLatin1(name)))
        return name;
    return QFile::encodeName(m_programFolder + QLatin1Char('/') + QString::fromLatin1(name))
        .toStdString();
}

bool CMainFrame::IsPending(int command) {
    static const std::set<int> pending{
        // No documents and no split panes in this program: the framework commands stay off.
        cmd::FILE_NEW,
        cmd::NEXT_PANE,
        cmd::PREV_PANE,
    };
    return pending.count(command) != 0;
}

void CMainFrame::UpdateCommandStates() {
    const std::pair<int, bool> states[] = {
        {cmd::SAVE_STAT_FILE, m_view->CanSaveStatFile()},
        {cmd::VIEW_LOG_FILE, m_view->CanViewLogFile()},
        {cmd::TB_OPEN_LOG_FILE, m_view->CanViewLogFile()},
        {cmd::CLEAR_LOG_FILE, m_view->CanClearLogFile()},
    };
    for (const auto& [command, enabled] : states)
        if (QAction* action = Action(command))
            action->setEnabled(enabled && !IsPending(command));
    UpdateSendCommands();
    if (QAction* timer = Action(cmd::RECEIVING_TIMER))
        timer->setChecked(m_view->IsSchedulePending());
}

void CMainFrame::ShowScriptEditor() {
    if (!m_scriptDialog) {
        m_scriptDialog = new CScriptDialog(m_settings, m_messages, this);
        m_scriptDialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_scriptDialog->show();
    m_scriptDialog->raise();
    m_scriptDialog->activateWindow();
}

CScriptDialog* CMainFrame::ScriptEditor() const {
    return m_scriptDialog;
}

void CMainFrame::CloseWithoutQuestions() {
    m_bNoQuestions = true;
    close();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A script not saved is asked about before it would go with the window.
    if (!m_bNoQuestions && m_scriptDialog && !m_scriptDialog->MayClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::BuildMenus() {
    QMenuBar* bar = menuBar();

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(NewAction(cmd::SAVE_STAT_FILE, QStringLiteral("&Save Stat File As... \tCtrl+S"),
                              [this] { m_view->SaveStatFileAs(); }));
    file->addAction(NewAction(cmd::VIEW_LOG_FILE,
                              QStringLiteral("View current logfile ...\tCtrl+O"),
                              [this] { m_view->ViewCurrentLogFile(); }));
    file->addAction(NewAction(cmd::OPEN_LOG_PATH, QStringLiteral("Open Logfile path ... "),
                              [this] { m_view->OpenLogFolder(); }));
    file->addAction(NewAction(cmd::OPEN_STAT_PATH, QStringLiteral("Open Statfile path ..."),
                              [this] { m_view->OpenStatFolder(); }));
    file->addSeparator();
    file->addAction(NewAction(cmd::APP_EXIT, QStringLiteral("E&xit"), [this] { close(); }));

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->addAction(NewAction(cmd::CLEAR_LOG_WINDOW, QStringLiteral("Clear Log Window"),
                              [this] { m_view->ClearLogWindow(); }));
    view->addAction(NewAction(cmd::CLEAR_LOG_AND_STAT,
                              QStringLiteral("Clear Log Window  and Statistical measurements"),
                              [this] { m_view->ClearLogWindowAndStatistics(); }));
    view->addAction(NewAction(cmd::CLEAR_LOG_FILE, QStringLiteral("Clear Log File"),
                              [this] { m_view->ClearLogFile(); }));
    view->addSeparator();
    QAction* toolbar = NewAction(cmd::VIEW_TOOLBAR, QStringLiteral("&Toolbar"));
    toolbar->setCheckable(true);
    toolbar->setChecked(true);
    view->addAction(toolbar);
    QAction* status = NewAction(cmd::VIEW_STATUS_BAR, QStringLiteral("&Status Bar"));
    status->setCheckable(true);
    status->setChecked(true);
    connect(status, &QAction::toggled, this, [this](bool on) { m_statusBar->setVisible(on); });
    view->addAction(status);

    QMenu* settings = bar->addMenu(QStringLiteral("S&ettings"));
    settings->addAction(NewAction(cmd::GENERAL_SETTINGS, QStringLiteral("General configuration..."),
                                  [this] { m_view->ShowSettingsDialog(); }));
    settings->addAction(NewAction(cmd::TVIOLATION_OPTIONS, QStringLiteral("TViolation options..."),
                                  [this] { m_view->ShowViolationOptions(); }));
    QAction* receivingTimer =
        NewAction(cmd::RECEIVING_TIMER, QStringLiteral("Start/Stop receiving timer"), [this] {
            m_view->ReceivingTimerCommand();
            // Checked while a moment is pending, not by the click.
            Action(cmd::RECEIVING_TIMER)->setChecked(m_view->IsSchedulePending());
        });
    receivingTimer->setCheckable(true);
    settings->addAction(receivingTimer);
    settings->addAction(
        NewAction(cmd::SITE_PUBLISHING, QStringLiteral("Site publishing..."), [this] {
            CSitePublishDlg dialog(m_settings, m_messages, this);
            dialog.exec();
        }));

    QMenu* send = bar->addMenu(QStringLiteral("&Send telegram"));
    const std::pair<int, const char*> sendCommands[] = {{cmd::SEND_KBX6X, "KBX 6x (RPS telegram)"},
                                                        {cmd::SEND_SNV7X, "SNV 7x (4BS telegram)"},
                                                        {cmd::SEND_SNV85, "SNV 85 (1BS telegram)"},
                                                        {cmd::SEND_WHG40, "WHG40 (RPS telegram)"},
                                                        {cmd::SEND_TCT_XTR32, "TCT for XTR32"},
                                                        {cmd::SEND_TCT_FREE, "TCT free"},
                                                        {cmd::SEND_TRT_FREE, "TRT free"}};
    for (const auto& [command, text] : sendCommands)
        send->addAction(NewAction(command, QString::fromLatin1(text), [this, command = command] {
            // The state shown may be older than the link's; the rule decides now.
            if (IsSendCommandEnabled(command))
                m_sendDialogs->OpenCommand(command);
        }));

    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->addAction(NewAction(cmd::SCRIPTING, QStringLiteral("Scripting (WARNING Experimental!)"),
                               [this] { ShowScriptEditor(); }));

    QMenu* plugins = bar->addMenu(QStringLiteral("&Plugins"));
    plugins->addAction(
        NewAction(cmd::LOAD_PLUGINS, QStringLiteral("&Load Plug Ins"), [this] { LoadPlugins(); }));
    plugins->addAction(NewAction(cmd::PLUGIN_MANAGER, QStringLiteral("&Plugin Manager..."),
                                 [this] { ShowPluginManager(); }));
    plugins->addSeparator(); // the names of activated plug-ins follow

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(
        NewAction(cmd::HELP_TOPICS, QStringLiteral("&Help Topics"), [this] { OpenHelp(); }));
    help->addSeparator();
    help->addAction(NewAction(cmd::CHECK_UPDATES, QStringLiteral("Check for updates..."),
                              [this] { StartUpdateCheck(true); }));
    help->addSeparator();
    help->addAction(
        NewAction(cmd::APP_ABOUT, QStringLiteral("&About Corvane..."), [this] { ShowAboutBox(); }));
}

bool CMainFrame::IsSendCommandEnabled(int command) const {
    return m_sendDialogs->IsCommandEnabled(command, m_view->IsConnected(),
                                           m_view->CurrentModuleType().m_bCanTransmit);
}

void CMainFrame::UpdateSendCommands() {
    for (int command : {cmd::SEND_KBX6X, cmd::SEND_SNV7X, cmd::SEND_SNV85, cmd::SEND_WHG40,
                        cmd::SEND_TCT_FREE, cmd::SEND_TCT_XTR32, cmd::SEND_TRT_FREE})
        if (QAction* action = Action(command))
            action->setEnabled(IsSendCommandEnabled(command));
}

void CMainFrame::BuildToolBar() {
    m_toolBar = addToolBar(QStringLiteral("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("toolbar"));
    m_toolBar->setMovable(true);
    m_toolBar->setIconSize(QSize(TOOLBAR_BUTTON_SIZE - 6, TOOLBAR_BUTTON_SIZE - 6));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(Action(cmd::VIEW_TOOLBAR), &QAction::toggled, m_toolBar, &QToolBar::setVisible);
    connect(m_toolBar, &QToolBar::visibilityChanged, Action(cmd::VIEW_TOOLBAR),
            &QAction::setChecked);

    QStyle* s = style();
    NewAction(cmd::ERROR_INFO, QStringLiteral("Error information"), [this] {
        m_view->ShowErrorInfo();
    })->setIcon(s->standardIcon(QStyle::SP_MessageBoxWarning));
    NewAction(cmd::TB_OPEN_LOG_FILE, QStringLiteral("Open the current log file"), [this] {
        m_view->ViewCurrentLogFile();
    })->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    NewAction(cmd::TB_TVIOLATION_OPTIONS, QStringLiteral("TViolation options"), [this] {
        m_view->ShowViolationOptions();
    })->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    NewAction(cmd::TB_LOAD_PLUGINS, QStringLiteral("Load plug-ins"), [this] {
        LoadPlugins();
    })->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    NewAction(cmd::TB_PLUGIN_MANAGER, QStringLiteral("Plugin manager"), [this] {
        ShowPluginManager();
    })->setIcon(s->standardIcon(QStyle::SP_FileDialogListView));
    NewAction(cmd::CONTEXT_HELP, QStringLiteral("Help"), [this] {
        OpenHelp();
    })->setIcon(artwork::HelpIcon());
    Action(cmd::APP_ABOUT)->setIcon(s->standardIcon(QStyle::SP_MessageBoxInformation));
    Action(cmd::APP_ABOUT)->setToolTip(QStringLiteral("About Corvane"));

    for (int command : ToolBarCommands()) {
        if (command == 0)
            m_toolBar->addSeparator();
        else
            m_toolBar->addAction(Action(command));
    }
}

const std::vector<int>& CMainFrame::ToolBarCommands() {
    static const std::vector<int> commands{cmd::ERROR_INFO,
                                           cmd::TB_OPEN_LOG_FILE,
                                           cmd::TB_TVIOLATION_OPTIONS,
                                           0,
                                           cmd::TB_LOAD_PLUGINS,
                                           cmd::TB_PLUGIN_MANAGER,
                                           0,
                                           cmd::CONTEXT_HELP,
                                           cmd::APP_ABOUT};
    return commands;
}

const std::vector<CMainFrame::SAccelerator>& CMainFrame::Accelerators() {
    static const std::vector<SAccelerator> table{
        {QKeySequence(Qt::SHIFT | Qt::Key_F1), cmd::CONTEXT_HELP},
        {QKeySequence(Qt::Key_F1), cmd::HELP},
        {QKeySequence(Qt::CTRL | Qt::Key_C), cmd::EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), cmd::EDIT_COPY},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), cmd::EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_X), cmd::EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_V), cmd::EDIT_PASTE},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), cmd::EDIT_PASTE},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), cmd::EDIT_UNDO},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), cmd::EDIT_UNDO},
        {QKeySequence(Qt::CTRL | Qt::Key_N), cmd::FILE_NEW},
        {QKeySequence(Qt::Key_F6), cmd::NEXT_PANE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), cmd::PREV_PANE},
        {QKeySequence(Qt::CTRL | Qt::Key_O), cmd::VIEW_LOG_FILE},
        // The menu shows Ctrl+S beside "&Save Stat File As...", so the key does it too.
        {QKeySequence(Qt::CTRL | Qt::Key_S), cmd::SAVE_STAT_FILE},
        // Alt+C is the mnemonic of the Connect button ("&Connect" / "Dis&connect").
        {QKeySequence(Qt::ALT | Qt::Key_C), cmd::CONNECT},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A), cmd::CLEAR_ALL},
    };
    return table;
}

void CMainFrame::BuildAccelerators() {
    NewAction(cmd::HELP, QStringLiteral("Help"), [this] { OpenHelp(); });
    NewAction(cmd::DEFAULT_HELP, QStringLiteral("Help"), [this] { OpenHelp(); });
    const std::pair<int, const char*> editCommands[] = {{cmd::EDIT_COPY, "Copy"},
                                                        {cmd::EDIT_CUT, "Cut"},
                                                        {cmd::EDIT_PASTE, "Paste"},
                                                        {cmd::EDIT_UNDO, "Undo"}};
    for (const auto& [command, text] : editCommands)
        NewAction(command, QString::fromLatin1(text),
                  [this, command = command] { ForwardEditCommand(command); });
    NewAction(cmd::FILE_NEW, QStringLiteral("New"));
    NewAction(cmd::NEXT_PANE, QStringLiteral("Next pane"));
    NewAction(cmd::PREV_PANE, QStringLiteral("Previous pane"));
    NewAction(cmd::CLEAR_ALL, QStringLiteral("Clear All"), [this] {
        if (auto* button = qobject_cast<QAbstractButton*>(m_view->Control(cmd::CLEAR_ALL));
            button && button->isEnabled())
            button->click();
    });

    std::map<int, QList<QKeySequence>> keys;
    for (const SAccelerator& accelerator : Accelerators())
        if (accelerator.command != cmd::CONNECT)
            keys[accelerator.command].append(accelerator.keys);
    for (auto& [command, sequences] : keys) {
        QAction* action = Action(command);
        action->setShortcuts(sequences);
        action->setShortcutContext(Qt::WindowShortcut);
        // Actions outside the menus and the toolbar need the window to see their keys.
        addAction(action);
    }
}

void CMainFrame::ForwardEditCommand(int command) {
    QWidget* focus = QApplication::focusWidget();
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->lineEdit())
        focus = combo->lineEdit();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        switch (command) {
        case cmd::EDIT_COPY:
            line->copy();
            break;
        case cmd::EDIT_CUT:
            line->cut();
            break;
        case cmd::EDIT_PASTE:
            line->paste();
            break;
        default:
            line->undo();
            break;
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        switch (command) {
        case cmd::EDIT_COPY:
            plain->copy();
            break;
        case cmd::EDIT_CUT:
            plain->cut();
            break;
        case cmd::EDIT_PASTE:
            plain->paste();
            break;
        default:
            plain->undo();
            break;
        }
    } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        switch (command) {
        case cmd::EDIT_COPY:
            text->copy();
            break;
        case cmd::EDIT_CUT:
            text->cut();
            break;
        case cmd::EDIT_PASTE:
            text->paste();
            break;
        default:
            text->undo();
            break;
        }
    }
}

void CMainFrame::SetProgramFolder(const QString& folder) {
    m_programFolder = folder;
    m_updateCheck->SetProgram(CUpdateCheck::ProgramIn(QFile::encodeName(folder).toStdString()));
    m_sitePublish->SetProfileFile(SiteProfileFile());
}

QString CMainFrame::HelpFilePath() const {
    return m_programFolder + QStringLiteral("/help/index.html");
}

QString CMainFrame::WhatsNewPath() const {
    return m_programFolder + QStringLiteral("/WhatsNew.txt");
}

bool CMainFrame::OpenHelp() {
    const QString path = HelpFilePath();
    if (!m_helpWindow)
        m_helpWindow = new CHelpWindow(this);
    if (!m_helpWindow->ShowPage(path)) {
        m_messages.ShowBox("",
                           "The help pages cannot be shown: the page is missing or cannot be "
                           "read.\n\nFile: " +
                               QFile::encodeName(path).toStdString() +
                               "\n\nThe pages are installed with Corvane, in the folder \"help\" "
                               "beside the program; install Corvane again to restore them.",
                           EMessageIcon::Warning);
        return false;
    }
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
    return true;
}

CAboutBox* CMainFrame::CreateAboutBox() {
    return new CAboutBox(WhatsNewPath(), this);
}

void CMainFrame::ShowAboutBox() {
    CAboutBox* box = CreateAboutBox();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void CMainFrame::StartUpdateCheck(bool window) {
    m_updateCheck->Start(window);
}

void CMainFrame::LoadPlugins() {
    m_plugins->Discover();
    m_plugins->ActivateAll();
}

void CMainFrame::AutoloadPlugins() {
    if (m_settings.m_bAutoloadPlugins != 0)
        LoadPlugins();
}

CDlgPluginSelect* CMainFrame::CreatePluginManagerDialog() {
    return new CDlgPluginSelect(*m_plugins, this);
}

void CMainFrame::ShowPluginManager() {
    CDlgPluginSelect* dialog = CreatePluginManagerDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
