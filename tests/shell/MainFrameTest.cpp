#include "shell/MainFrame.h"
#include "shell/AboutBox.h"
#include "shell/CommandIds.h"
#include "shell/SplashWindow.h"
#include "shell/VersionInfo.h"
#include "shell/modulcom/ModulCom.h"

#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/MonitorStatusBar.h"
#include "monitor/ui/testing/ScriptedMessageService.h"

#include "FakeDevice.h"

#include "linkwell/Linkwell.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <QTest>
#include <QToolBar>
#include <fstream>
#include <sstream>

#include <memory>
#include <vector>

namespace {

// One menu entry as it appears: its text, or "-" for a separator.
QStringList Entries(const QMenu* menu) {
    QStringList entries;
    for (const QAction* action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
}

} // namespace

class MainFrameTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_logDir;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CLinkwell> m_link;
    std::unique_ptr<CScriptedMessageService> m_messages;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::vector<QUrl> m_opened;
    bool m_openResult = true;

    QAction* Action(int command) const { return m_frame->Action(command); }

private slots:
    void init() {
        m_logDir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<CSettingsStore>("/nonexistent/Corvane.ini",
                                                      m_logDir->path().toStdString());
        m_settings->m_sLogFilePath = m_logDir->path().toStdString() + "/";
        m_link = std::make_unique<CLinkwell>();
        m_link->AttachDevice(std::make_unique<CFakeDevice>());
        m_messages = std::make_unique<CScriptedMessageService>();
        m_frame = std::make_unique<CMainFrame>(*m_link, *m_settings, *m_messages);
        m_folder = std::make_unique<QTemporaryDir>();
        m_frame->SetProgramFolder(m_folder->path());
        m_opened.clear();
        m_openResult = true;
        m_frame->SetUrlOpener([this](const QUrl& url) {
            m_opened.push_back(url);
            return m_openResult;
        });
    }
    void cleanup() {
        m_frame.reset();
        m_link.reset();
        // The window's sending dialogs made the program's module object.
        ModulCom::DeleteInstance();
    }

    void theWindowIsNamedAndSized() {
        QCOMPARE(m_frame->windowTitle(), QStringLiteral("Corvane"));
        QCOMPARE(m_frame->objectName(), QStringLiteral("Corvane 4.1.0.0"));
        QVERIFY(!m_frame->windowIcon().isNull());
        QCOMPARE(m_frame->minimumWidth(), 200);
        QVERIFY(m_frame->minimumHeight() >= 200);
        QCOMPARE(m_frame->centralWidget(), &m_frame->View());
        QCOMPARE(m_frame->statusBar(), &m_frame->MonitorStatusBar());
    }

    void theMenusHoldEveryCommandInOrder() {
        QStringList titles;
        for (const QAction* action : m_frame->menuBar()->actions())
            titles << action->text();
        QCOMPARE(titles, (QStringList{"&File", "&View", "S&ettings", "&Send telegram", "&Tools",
                                      "&Plugins", "&Help"}));
        QCOMPARE(Entries(m_frame->TopMenu("File")),
                 (QStringList{"&Save Stat File As... \tCtrl+S", "View current logfile ...\tCtrl+O",
                              "Open Logfile path ... ", "Open Statfile path ...", "-", "E&xit"}));
        QCOMPARE(Entries(m_frame->TopMenu("View")),
                 (QStringList{"Clear Log Window", "Clear Log Window  and Statistical measurements",
                              "Clear Log File", "-", "&Toolbar", "&Status Bar"}));
        QCOMPARE(Entries(m_frame->TopMenu("Settings")),
                 (QStringList{"General configuration...", "TViolation options...",
                              "Start/Stop receiving timer"}));
        QCOMPARE(
            Entries(m_frame->TopMenu("Send telegram")),
            (QStringList{"KBX 6x (RPS telegram)", "SNV 7x (4BS telegram)", "SNV 85 (1BS telegram)",
                         "WHG40 (RPS telegram)", "TCT for XTR32", "TCT free", "TRT free"}));
        QCOMPARE(Entries(m_frame->TopMenu("Tools")),
                 (QStringList{"Scripting (WARNING Experimental!)"}));
        QCOMPARE(Entries(m_frame->TopMenu("Plugins")),
                 (QStringList{"&Load Plug Ins", "&Plugin Manager...", "-"}));
        QCOMPARE(
            Entries(m_frame->TopMenu("Help")),
            (QStringList{"&Help Topics", "-", "Check for updates...", "-", "&About Corvane..."}));
        QVERIFY(!m_frame->TopMenu("Nothing"));

        // Each entry carries its command identifier.
        const std::vector<std::pair<QString, std::vector<int>>> commands{
            {"File",
             {cmd::SAVE_STAT_FILE, cmd::VIEW_LOG_FILE, cmd::OPEN_LOG_PATH, cmd::OPEN_STAT_PATH,
              cmd::APP_EXIT}},
            {"View",
             {cmd::CLEAR_LOG_WINDOW, cmd::CLEAR_LOG_AND_STAT, cmd::CLEAR_LOG_FILE,
              cmd::VIEW_TOOLBAR, cmd::VIEW_STATUS_BAR}},
            {"Settings", {cmd::GENERAL_SETTINGS, cmd::TVIOLATION_OPTIONS, cmd::RECEIVING_TIMER}},
            {"Send telegram", {600, 601, 602, 603, 606, 605, 607}},
            {"Tools", {536}},
            {"Plugins", {cmd::LOAD_PLUGINS, cmd::PLUGIN_MANAGER}},
            {"Help", {cmd::HELP_TOPICS, cmd::CHECK_UPDATES, cmd::APP_ABOUT}},
        };
        for (const auto& [menu, ids] : commands) {
            std::vector<int> seen;
            for (const QAction* action : m_frame->TopMenu(menu)->actions())
                if (!action->isSeparator())
                    seen.push_back(action->data().toInt());
            QCOMPARE(seen, ids);
        }
    }

    void commandsOfLaterVersionsAreDisabled() {
        const int pending[] = {cmd::GENERAL_SETTINGS,
                               cmd::TVIOLATION_OPTIONS,
                               cmd::RECEIVING_TIMER,
                               536,
                               cmd::TB_TVIOLATION_OPTIONS,
                               cmd::FILE_NEW,
                               cmd::NEXT_PANE,
                               cmd::PREV_PANE};
        for (int command : pending) {
            QVERIFY2(Action(command), qPrintable(QString::number(command)));
            QVERIFY2(!Action(command)->isEnabled(), qPrintable(QString::number(command)));
        }
        const int working[] = {cmd::OPEN_LOG_PATH,
                               cmd::OPEN_STAT_PATH,
                               cmd::LOAD_PLUGINS,
                               cmd::PLUGIN_MANAGER,
                               cmd::TB_LOAD_PLUGINS,
                               cmd::TB_PLUGIN_MANAGER,
                               cmd::APP_EXIT,
                               cmd::CLEAR_LOG_WINDOW,
                               cmd::CLEAR_LOG_AND_STAT,
                               cmd::ERROR_INFO,
                               cmd::CLEAR_ALL,
                               cmd::VIEW_TOOLBAR,
                               cmd::VIEW_STATUS_BAR,
                               cmd::HELP_TOPICS,
                               cmd::APP_ABOUT,
                               cmd::CONTEXT_HELP,
                               cmd::HELP,
                               cmd::DEFAULT_HELP,
                               cmd::EDIT_COPY,
                               cmd::EDIT_CUT,
                               cmd::EDIT_PASTE,
                               cmd::EDIT_UNDO};
        for (int command : working) {
            QVERIFY2(Action(command), qPrintable(QString::number(command)));
            QVERIFY2(Action(command)->isEnabled(), qPrintable(QString::number(command)));
        }
    }

    void theAcceleratorsAreBound() {
        for (const CMainFrame::SAccelerator& accelerator : CMainFrame::Accelerators()) {
            const QString what =
                accelerator.keys.toString() + " " + QString::number(accelerator.command);
            if (accelerator.command == cmd::CONNECT) {
                // The Connect button's mnemonic.
                auto* button = qobject_cast<QPushButton*>(m_frame->View().Control(cmd::CONNECT));
                QVERIFY(button);
                QCOMPARE(QKeySequence::mnemonic(button->text()), accelerator.keys);
                continue;
            }
            QAction* action = Action(accelerator.command);
            QVERIFY2(action, qPrintable(what));
            QVERIFY2(action->shortcuts().contains(accelerator.keys), qPrintable(what));
        }
        QCOMPARE(CMainFrame::Accelerators().size(), std::size_t{16});
        // No key is bound twice, or Qt would trigger neither binding.
        QList<QKeySequence> all;
        for (QAction* action : m_frame->findChildren<QAction*>())
            for (const QKeySequence& keys : action->shortcuts()) {
                QVERIFY2(!all.contains(keys), qPrintable(keys.toString()));
                all << keys;
            }
    }

    void theToolBarHoldsItsButtons() {
        std::vector<int> seen;
        for (const QAction* action : m_frame->ToolBar().actions())
            seen.push_back(action->isSeparator() ? 0 : action->data().toInt());
        QCOMPARE(seen, CMainFrame::ToolBarCommands());
        QCOMPARE(seen, (std::vector<int>{32802, 32811, 32810, 0, 32822, 32823, 0, 57669, 57664}));
        QCOMPARE(Action(cmd::TB_LOAD_PLUGINS)->toolTip(), QStringLiteral("Load plug-ins"));
        QCOMPARE(Action(cmd::TB_PLUGIN_MANAGER)->toolTip(), QStringLiteral("Plugin manager"));
        for (int command : CMainFrame::ToolBarCommands())
            if (command != 0)
                QVERIFY(!Action(command)->icon().isNull());

        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
        Action(cmd::VIEW_TOOLBAR)->trigger();
        QVERIFY(m_frame->ToolBar().isHidden());
        Action(cmd::VIEW_TOOLBAR)->trigger();
        QVERIFY(!m_frame->ToolBar().isHidden());
        Action(cmd::VIEW_STATUS_BAR)->trigger();
        QVERIFY(m_frame->MonitorStatusBar().isHidden());
        QVERIFY(!Action(cmd::VIEW_STATUS_BAR)->isChecked());
    }

    void theStatusBarStartsWithItsParts() {
        const CMonitorStatusBar& bar = m_frame->MonitorStatusBar();
        QCOMPARE(bar.StatusText(0), QStringLiteral("Flags:   "));
        QCOMPARE(bar.StatusText(7), QStringLiteral("0000000"));
        QCOMPARE(bar.StatusText(11), QStringLiteral("0000"));
        QCOMPARE(bar.StatusText(14), QStringLiteral("00.00.0000 - 00:00:00"));
    }

    void helpOpensTheHtmlPagesBesideTheProgram() {
        // Without the pages: a message, no browser.
        QVERIFY(!m_frame->OpenHelp());
        QCOMPARE(m_messages->Messages().size(), std::size_t{1});
        QVERIFY(m_opened.empty());

        QVERIFY(QDir(m_folder->path()).mkpath("help"));
        QFile page(m_folder->path() + "/help/index.html");
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html></html>");
        page.close();
        for (int command : {cmd::HELP_TOPICS, cmd::HELP, cmd::CONTEXT_HELP, cmd::DEFAULT_HELP})
            Action(command)->trigger();
        QCOMPARE(m_opened.size(), std::size_t{4});
        QCOMPARE(m_opened[0], QUrl::fromLocalFile(m_folder->path() + "/help/index.html"));
        QCOMPARE(m_messages->Messages().size(), std::size_t{1});
    }

    void theFolderCommandsOpenTheLogAndStatisticsFolders() {
        m_settings->m_sLogFilePath = "/tmp/corvane-log";
        m_settings->m_sStatFilePath = "/tmp/corvane-stat";
        Action(cmd::OPEN_LOG_PATH)->trigger();
        Action(cmd::OPEN_STAT_PATH)->trigger();
        QCOMPARE(m_opened, (std::vector<QUrl>{QUrl::fromLocalFile("/tmp/corvane-log"),
                                              QUrl::fromLocalFile("/tmp/corvane-stat")}));
        QVERIFY(m_messages->Messages().empty());
        m_openResult = false;
        Action(cmd::OPEN_LOG_PATH)->trigger();
        QCOMPARE(m_messages->Messages().size(), std::size_t{1});
        QCOMPARE(m_messages->Messages()[0].message.text,
                 std::string("The folder '/tmp/corvane-log' could not be opened."));
    }

    void logFileAndStatisticsCommandsFollowTheMonitorsState() {
        CCorvaneView& view = m_frame->View();
        const int stateCommands[] = {cmd::SAVE_STAT_FILE, cmd::VIEW_LOG_FILE, cmd::TB_OPEN_LOG_FILE,
                                     cmd::CLEAR_LOG_FILE};
        for (int command : stateCommands)
            QVERIFY2(!Action(command)->isEnabled(), qPrintable(QString::number(command)));

        // Connecting makes the log file; a received telegram makes a statistics line.
        QVERIFY(view.Connect());
        TelegramStructure::BasicTelegram telegram;
        telegram.m_errorCode = TelegramStructure::RESULT_OK;
        telegram.m_kind = 0;
        telegram.m_length = 11;
        telegram.m_org = 0x07;
        telegram.m_id = 0x00FF1234;
        view.ProcessTelegram(telegram);
        view.PollReceiveBuffer();
        for (int command : stateCommands)
            QVERIFY2(Action(command)->isEnabled(), qPrintable(QString::number(command)));

        std::vector<std::string> opened;
        view.Dialogs().SetOpener([&](const std::string& path) {
            opened.push_back(path);
            return true;
        });
        Action(cmd::TB_OPEN_LOG_FILE)->trigger();
        QCOMPARE(opened, std::vector<std::string>{view.LogFile().GetFullPath()});

        const std::string statFile = m_logDir->path().toStdString() + "/stat.txt";
        view.Dialogs().SetFileChooser(
            [&](const monitor::FileDialogRequest&) { return std::optional(statFile); });
        Action(cmd::SAVE_STAT_FILE)->trigger();
        std::ifstream in(statFile);
        std::stringstream text;
        text << in.rdbuf();
        QVERIFY(text.str().find("SUMMARY STATISTICAL RESULT") != std::string::npos);
        QVERIFY(text.str().find("FF1234") != std::string::npos);

        Action(cmd::ERROR_INFO)->trigger();
        QCOMPARE(m_messages->Messages().back().message.caption, std::string("ERROR INFO"));

        // "Clear Log Window  and Statistical measurements" leaves nothing to save.
        Action(cmd::CLEAR_LOG_AND_STAT)->trigger();
        QVERIFY(!Action(cmd::SAVE_STAT_FILE)->isEnabled());
        QCOMPARE(view.LogList().Model().LineCount(), 0);
        view.Disconnect();
    }

    void clearLogWindowRestartsTheNumbering() {
        CCorvaneView& view = m_frame->View();
        view.AddLogLine({"", "a"}, 0);
        Action(cmd::CLEAR_LOG_WINDOW)->trigger();
        QCOMPARE(view.LogList().Model().LineCount(), 0);
        view.AddLogLine({"", "b"}, 0);
        QCOMPARE(view.LogList().Model().ItemText(0, 0), QStringLiteral("1"));
    }

    void editCommandsGoToTheFocusedField() {
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
        auto* port = qobject_cast<QComboBox*>(m_frame->View().Control(CCorvaneView::IDC_PORT));
        QVERIFY(port && port->lineEdit());
        port->lineEdit()->setText(QStringLiteral("/dev/ttyUSB0"));
        port->lineEdit()->setFocus();
        QApplication::setActiveWindow(m_frame.get());
        QTRY_VERIFY(port->lineEdit()->hasFocus());
        port->lineEdit()->selectAll();
        Action(cmd::EDIT_CUT)->trigger();
        QCOMPARE(port->lineEdit()->text(), QString());
        Action(cmd::EDIT_UNDO)->trigger();
        QCOMPARE(port->lineEdit()->text(), QStringLiteral("/dev/ttyUSB0"));
    }

    void exitClosesTheWindow() {
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
        Action(cmd::APP_EXIT)->trigger();
        QVERIFY(!m_frame->isVisible());
    }

    void theAboutBoxShowsTheVersionTexts() {
        QFile whatsNew(m_frame->WhatsNewPath());
        QVERIFY(whatsNew.open(QIODevice::WriteOnly));
        whatsNew.write("Corvane 4.1.0.0\r\n- first line\n\n- last line without end");
        whatsNew.close();

        std::unique_ptr<CAboutBox> box(m_frame->CreateAboutBox());
        QCOMPARE(box->windowTitle(), QStringLiteral("About Corvane"));
        QCOMPARE(box->ControlText(CAboutBox::IDC_VERSION), QStringLiteral("Corvane 4.1.0.0"));
        QCOMPARE(box->ControlText(CAboutBox::IDC_CREATED),
                 QString::fromStdString(CVersionInfo::CreatedText()));
        QVERIFY(box->ControlText(CAboutBox::IDC_CREATED).startsWith("Created:"));
        QVERIFY(!box->ControlText(CAboutBox::IDC_CREATED).startsWith("Created: "));
        QCOMPARE(box->ControlText(CAboutBox::IDC_LEGAL),
                 QString::fromStdString(CVersionInfo::LegalCopyright()) + " ");
        QVERIFY(!box->ControlText(CAboutBox::IDC_PLATFORM).contains("Windows"));
        QVERIFY(!box->ControlText(CAboutBox::IDC_LICENCE).isEmpty());

        std::string version;
        std::string created;
        CLinkwell::GetVersion(version, created);
        QCOMPARE(box->ControlText(CAboutBox::IDC_DEPENDENCIES),
                 QString::fromStdString(version + " " + created));
        QVERIFY(
            box->ControlText(CAboutBox::IDC_DEPENDENCIES).startsWith("Linkwell 3.12.0.0 Created:"));
        QCOMPARE(box->ControlText(CAboutBox::IDC_WHATS_NEW),
                 QStringLiteral("Corvane 4.1.0.0\n- first line\n\n- last line without end\n"));
        QCOMPARE(box->ControlText(999), QString());
    }

    void aMissingWhatsNewLeavesTheFieldEmpty() {
        QCOMPARE(CAboutBox::ReadWhatsNew(m_folder->path() + "/none.txt"), QString());
        std::unique_ptr<CAboutBox> box(m_frame->CreateAboutBox());
        QCOMPARE(box->ControlText(CAboutBox::IDC_WHATS_NEW), QString());
    }

    void aVeryLongWhatsNewLineIsShownInPieces() {
        const QString path = m_folder->path() + "/long.txt";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(70000, 'x') + "\nend\n");
        file.close();
        const QStringList lines = CAboutBox::ReadWhatsNew(path).split('\n');
        QCOMPARE(lines.size(), 4); // two pieces, "end", and the empty rest
        QCOMPARE(lines[0].size(), 65535);
        QCOMPARE(lines[1].size(), 70000 - 65535);
        QCOMPARE(lines[2], QStringLiteral("end"));
    }

    void theAboutCommandOpensTheBoxWithoutBlocking() {
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
        Action(cmd::APP_ABOUT)->trigger();
        auto* box = m_frame->findChild<CAboutBox*>();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        box->accept();
    }

    void theSplashShowsTheVersionOnceAtATime() {
        CSplashWindow* splash = CSplashWindow::ShowSplash();
        QVERIFY(splash);
        QCOMPARE(splash->VersionLine(), QStringLiteral("Version: 4.1.0.0"));
        QVERIFY(!CSplashWindow::ShowSplash());
        QCOMPARE(CSplashWindow::Current(), splash);
        QVERIFY(splash->width() >= CSplashWindow::VersionRect().right());
        // It removes itself after its time.
        QTRY_VERIFY_WITH_TIMEOUT(!CSplashWindow::Current(), 10000);
    }
};

QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
