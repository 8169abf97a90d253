/*
 * Qt Test cases for the main window CMainFrame: its title and size, the menus and their command
 * ids, which commands are enabled, accelerators, toolbar and status bar, the help window, the
 * folder and log file commands, the about box and the splash. For each test, init builds a fresh
 * frame over a temporary log folder, a link with a fake device and a scripted message service.
 * Opening files and folders goes through an opener the test replaces: it records each path in
 * m_opened and returns m_openResult. Results are read back through the frame's actions, the view,
 * the recorded messages and files written to the temporary folders.
 */
#include "shell/MainFrame.h"
#include "modulcom/ModulCom.h"
#include "shell/AboutBox.h"
#include "shell/CommandIds.h"
#include "shell/HelpWindow.h"
#include "shell/SplashWindow.h"
#include "shell/VersionInfo.h"

#include "messagebox/testing/ScriptedMessageService.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/MonitorStatusBar.h"
#include "monitor/ui/ViolationOptionsDlg.h"
#include "site/publish/SitePublishSettings.h"

#include "FakeDevice.h"
#include "site/testing/TestBroker.h"

#include "linkwell/Linkwell.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace {

// One menu entry as it appears: its text, or "-" for a separator.
QStringList Entries(const QMenu* menu) {
    QStringList entries;
    // Separators have no text, so the "-" marker keeps their position visible in the compared
    // list.
    for (const QAction* action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
}

// A menu text as the help pages would name it: no "&", no shortcut after the tab, no
// trailing dots, single blanks.
QString CommandName(QString text) {
    // section(tab, 0, 0) keeps only the text before the first tab, which drops the shortcut; the
    // mnemonics go next. For example, "&Save Stat File As... \tCtrl+S" becomes "Save Stat File
    // As... ", then "Save Stat File As" after simplifying and chopping.
    text = text.section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    text = text.simplified();
    // Dots are chopped one at a time, so a whole run goes; the last trim removes the blank that
    // can stand before them, as in "View current logfile ..." which ends as "View current
    // logfile".
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.trimmed();
}

// The help page's text, one piece per table row, paragraph, list item and sentence, with
// the markup removed and the blanks made single.
QStringList HelpPieces(const QString& html) {
    QStringList pieces;
    // Splitting at row, paragraph and list-item ends and at a dot followed by white space gives
    // one piece per sentence; the dot is lost in the split, then the tags are stripped and the
    // blanks made single.
    for (QString piece : html.split(QRegularExpression(QStringLiteral("</tr>|</p>|</li>|\\.\\s"),
                                                       QRegularExpression::CaseInsensitiveOption)))
        pieces << piece.remove(QRegularExpression(QStringLiteral("<[^>]*>"))).simplified();
    return pieces;
}

// A received telegram from the fake device's point of view: one statistics line.
TelegramStructure::BasicTelegram SensorTelegram() {
    // The id 0x00FF1234 is the one the statistics test later finds as "FF1234" in the saved file.
    TelegramStructure::BasicTelegram telegram;
    telegram.m_errorCode = TelegramStructure::RESULT_OK;
    telegram.m_kind = 0;
    telegram.m_length = 11;
    telegram.m_org = 0x07;
    telegram.m_id = 0x00FF1234;
    return telegram;
}

} // namespace

// init rebuilds every member, so state set by one test, such as m_openResult or the settings
// paths, does not reach the next test.
class MainFrameTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_logDir;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CLinkwell> m_link;
    std::unique_ptr<CScriptedMessageService> m_messages;
    std::unique_ptr<CMainFrame> m_frame;
    // Serves as the program's folder; it starts empty, so the help pages are not found until the
    // test points the frame at the shipped ones.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Paths passed to the opener, in call order.
    std::vector<std::string> m_opened;
    // What the opener reports; false makes every open fail, so the tests can reach the error
    // messages.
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
        // The tests see what would be opened without any desktop program being started.
        m_frame->View().Dialogs().SetOpener([this](const std::string& path) {
            m_opened.push_back(path);
            return m_openResult;
        });
    }
    void cleanup() {
        // The frame goes first because it was built over references to the link and the settings.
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
        // Top-level titles keep their "&" mnemonics, so they are compared as written.
        QCOMPARE(titles, (QStringList{"&File", "&View", "S&ettings", "&Send telegram", "&Tools",
                                      "&Plugins", "&Help"}));
        // TopMenu finds a menu by its title without the "&"; the entry texts are compared exactly,
        // including double blanks, trailing blanks and the tab before a shortcut.
        QCOMPARE(Entries(m_frame->TopMenu("File")),
                 (QStringList{"&Save Stat File As... \tCtrl+S", "View current logfile ...\tCtrl+O",
                              "Open Logfile path ... ", "Open Statfile path ...", "-", "E&xit"}));
        QCOMPARE(Entries(m_frame->TopMenu("View")),
                 (QStringList{"Clear Log Window", "Clear Log Window  and Statistical measurements",
                              "Clear Log File", "-", "&Toolbar", "&Status Bar"}));
        QCOMPARE(Entries(m_frame->TopMenu("Settings")),
                 (QStringList{"General configuration...", "TViolation options...",
                              "Start/Stop receiving timer", "Site publishing..."}));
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
        // An unknown title gives a null menu.
        QVERIFY(!m_frame->TopMenu("Nothing"));

        // Each entry carries its command identifier.
        const std::vector<std::pair<QString, std::vector<int>>> commands{
            {"File",
             {cmd::SAVE_STAT_FILE, cmd::VIEW_LOG_FILE, cmd::OPEN_LOG_PATH, cmd::OPEN_STAT_PATH,
              cmd::APP_EXIT}},
            {"View",
             {cmd::CLEAR_LOG_WINDOW, cmd::CLEAR_LOG_AND_STAT, cmd::CLEAR_LOG_FILE,
              cmd::VIEW_TOOLBAR, cmd::VIEW_STATUS_BAR}},
            {"Settings",
             {cmd::GENERAL_SETTINGS, cmd::TVIOLATION_OPTIONS, cmd::RECEIVING_TIMER,
              cmd::SITE_PUBLISHING}},
            {"Send telegram", {600, 601, 602, 603, 606, 605, 607}},
            {"Tools", {536}},
            {"Plugins", {cmd::LOAD_PLUGINS, cmd::PLUGIN_MANAGER}},
            {"Help", {cmd::HELP_TOPICS, cmd::CHECK_UPDATES, cmd::APP_ABOUT}},
        };
        // Separators carry no command and are skipped, so each list holds only the command ids
        // from the actions' data, in menu order.
        for (const auto& [menu, ids] : commands) {
            std::vector<int> seen;
            for (const QAction* action : m_frame->TopMenu(menu)->actions())
                if (!action->isSeparator())
                    seen.push_back(action->data().toInt());
            QCOMPARE(seen, ids);
        }
    }

    void commandsOfLaterVersionsAreDisabled() {
        // These commands exist as actions but are disabled; QVERIFY2 leaves the test on failure,
        // so a missing action is never dereferenced.
        const int pending[] = {cmd::FILE_NEW, cmd::NEXT_PANE, cmd::PREV_PANE};
        for (int command : pending) {
            QVERIFY2(Action(command), qPrintable(QString::number(command)));
            QVERIFY2(!Action(command)->isEnabled(), qPrintable(QString::number(command)));
        }
        // Each of these must exist and be enabled before any connection, including the TB_ toolbar
        // twins of menu commands.
        const int working[] = {cmd::GENERAL_SETTINGS,
                               cmd::RECEIVING_TIMER,
                               cmd::SCRIPTING,
                               cmd::OPEN_LOG_PATH,
                               cmd::TVIOLATION_OPTIONS,
                               cmd::TB_TVIOLATION_OPTIONS,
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
                               cmd::EDIT_UNDO,
                               cmd::SITE_PUBLISHING};
        for (int command : working) {
            QVERIFY2(Action(command), qPrintable(QString::number(command)));
            QVERIFY2(Action(command)->isEnabled(), qPrintable(QString::number(command)));
        }
    }

    void theAcceleratorsAreBound() {
        // Every entry of the static accelerator table must be reachable: CONNECT through its
        // button's mnemonic, every other entry as a shortcut on the command's action.
        for (const CMainFrame::SAccelerator& accelerator : CMainFrame::Accelerators()) {
            const QString what =
                accelerator.keys.toString() + " " + QString::number(accelerator.command);
            if (accelerator.command == cmd::CONNECT) {
                // The Connect button's mnemonic.
                auto* button = qobject_cast<QPushButton*>(m_frame->View().Control(cmd::CONNECT));
                QVERIFY(button);
                // QKeySequence::mnemonic turns the "&" letter of the button text into an Alt key
                // sequence, which must equal the table's keys.
                QCOMPARE(QKeySequence::mnemonic(button->text()), accelerator.keys);
                continue;
            }
            QAction* action = Action(accelerator.command);
            QVERIFY2(action, qPrintable(what));
            QVERIFY2(action->shortcuts().contains(accelerator.keys), qPrintable(what));
        }
        // The table size is fixed at 17, so an added or dropped binding shows here.
        QCOMPARE(CMainFrame::Accelerators().size(), std::size_t{17});
        // No key is bound twice, or Qt would trigger neither binding.
        QList<QKeySequence> all;
        // Walks every QAction child, menu and toolbar alike, and fails on the first key sequence
        // seen twice.
        for (QAction* action : m_frame->findChildren<QAction*>())
            for (const QKeySequence& keys : action->shortcuts()) {
                QVERIFY2(!all.contains(keys), qPrintable(keys.toString()));
                all << keys;
            }
    }

    void theToolBarHoldsItsButtons() {
        // Separators are recorded as 0, matching the 0 entries of ToolBarCommands.
        std::vector<int> seen;
        for (const QAction* action : m_frame->ToolBar().actions())
            seen.push_back(action->isSeparator() ? 0 : action->data().toInt());
        QCOMPARE(seen, CMainFrame::ToolBarCommands());
        // The literal list fixes the ids too, so a change to ToolBarCommands itself is caught.
        QCOMPARE(seen, (std::vector<int>{32802, 32811, 32810, 0, 32822, 32823, 0, 57669, 57664}));
        QCOMPARE(Action(cmd::TB_LOAD_PLUGINS)->toolTip(), QStringLiteral("Load plug-ins"));
        QCOMPARE(Action(cmd::TB_PLUGIN_MANAGER)->toolTip(), QStringLiteral("Plugin manager"));
        for (int command : CMainFrame::ToolBarCommands())
            if (command != 0)
                QVERIFY(!Action(command)->icon().isNull());

        // The toggles are tried on a shown window; two triggers of the toolbar command hide the
        // toolbar and bring it back.
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
        Action(cmd::VIEW_TOOLBAR)->trigger();
        QVERIFY(m_frame->ToolBar().isHidden());
        Action(cmd::VIEW_TOOLBAR)->trigger();
        QVERIFY(!m_frame->ToolBar().isHidden());
        Action(cmd::VIEW_STATUS_BAR)->trigger();
        QVERIFY(m_frame->MonitorStatusBar().isHidden());
        // The status bar action is checkable and follows the bar: once the bar is hidden the
        // action reads unchecked.
        QVERIFY(!Action(cmd::VIEW_STATUS_BAR)->isChecked());
    }

    void theStatusBarStartsWithItsParts() {
        const CMonitorStatusBar& bar = m_frame->MonitorStatusBar();
        // StatusText takes a pane index; panes 0, 7, 11 and 14 are checked for their initial
        // texts.
        QCOMPARE(bar.StatusText(0), QStringLiteral("Flags:   "));
        QCOMPARE(bar.StatusText(7), QStringLiteral("0000000"));
        QCOMPARE(bar.StatusText(11), QStringLiteral("0000"));
        QCOMPARE(bar.StatusText(14), QStringLiteral("00.00.0000 - 00:00:00"));
    }

    void helpShowsTheShippedPagesInTheProgramsOwnWindow() {
        // Without the pages: a message with the path and what to do, no window.
        QVERIFY(!m_frame->OpenHelp());
        QCOMPARE(m_messages->Messages().size(), std::size_t{1});
        const std::string missing = m_messages->Messages()[0].message.text;
        QVERIFY2(missing.find(m_folder->path().toStdString() + "/help/index.html") !=
                     std::string::npos,
                 missing.c_str());
        QVERIFY2(missing.find("install Corvane again") != std::string::npos, missing.c_str());
        // Either no help window was made or it is not showing.
        QVERIFY(!m_frame->HelpWindow() || !m_frame->HelpWindow()->isVisible());

        // The pages as shipped, beside the program.
        m_frame->SetProgramFolder(QStringLiteral(CORVANE_SHELL_DIR));
        const QString page = QStringLiteral(CORVANE_SHELL_DIR "/help/index.html");
        for (int command : {cmd::HELP_TOPICS, cmd::HELP, cmd::CONTEXT_HELP, cmd::DEFAULT_HELP}) {
            // Closing the window first means each command must show it again, not just find it
            // already visible.
            if (CHelpWindow* shown = m_frame->HelpWindow())
                shown->close();
            Action(command)->trigger();
            CHelpWindow* help = m_frame->HelpWindow();
            QVERIFY2(help, qPrintable(QString::number(command)));
            QVERIFY(help->isVisible());
            QVERIFY(help->isWindow());
            QCOMPARE(help->windowTitle(), QStringLiteral("Corvane Help"));
            QCOMPARE(help->CurrentPage(), page);
            QCOMPARE(help->Browser().documentTitle(), QStringLiteral("Corvane Help"));
            QVERIFY(help->Browser().toPlainText().contains(QStringLiteral("Getting started")));
        }
        // One window, reused.
        QCOMPARE(m_frame->findChildren<CHelpWindow*>().size(), 1);
        QCOMPARE(m_messages->Messages().size(), std::size_t{1});
        QVERIFY(m_opened.empty());

        // Anchors inside the page are followed inside the window.
        QTextBrowser& browser = m_frame->HelpWindow()->Browser();
        // Resolving "#logfile" against the page URL keeps the file part, so the current page stays
        // the same file.
        browser.setSource(QUrl::fromLocalFile(page).resolved(QUrl(QStringLiteral("#logfile"))));
        QCOMPARE(m_frame->HelpWindow()->CurrentPage(), page);
    }

    void theHelpPagesDescribeTheCommandsOfThisVersion() {
        // The shipped page is read and checked against the menus the frame builds at run time.
        QFile file(QStringLiteral(CORVANE_SHELL_DIR "/help/index.html"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList pieces = HelpPieces(QString::fromUtf8(file.readAll()));
        const QString text = pieces.join(QLatin1Char(' '));

        QStringList working;
        for (QAction* top : m_frame->menuBar()->actions()) {
            for (QAction* action : top->menu()->actions()) {
                if (action->isSeparator())
                    continue;
                // CommandName strips mnemonics, the shortcut and trailing dots, so the menu text
                // can match the page's wording.
                const QString name = CommandName(action->text());
                // Every command of the menus is described, pending ones as such.
                QVERIFY2(text.contains(name, Qt::CaseInsensitive), qPrintable(name));
                // IsPending marks commands left for a later version; only the other commands are
                // collected as working.
                if (!CMainFrame::IsPending(action->data().toInt()))
                    working << name;
            }
        }
        // Nothing that works today is called future work.
        working << QStringLiteral("filter") << QStringLiteral("statistic")
                << QStringLiteral("log file") << QStringLiteral("Send telegram");
        // Checked piece by piece, so a "later version" note only counts against its own sentence,
        // row or item; general words such as "filter" and "log file" were added to the working
        // names as well.
        for (const QString& piece : pieces) {
            if (!piece.contains(QStringLiteral("later version"), Qt::CaseInsensitive))
                continue;
            for (const QString& name : working)
                QVERIFY2(!piece.contains(name, Qt::CaseInsensitive),
                         qPrintable(name + QStringLiteral(" in: ") + piece));
        }
        // The keys shown in the menus are listed.
        for (const char* keys : {"Ctrl+S", "Ctrl+O", "F1", "Alt+C"})
            QVERIFY2(text.contains(QLatin1String(keys)), keys);
    }

    void theFolderCommandsOpenTheLogAndStatisticsFolders() {
        // Both folders are created under the temporary folder, so the commands find them and pass
        // them on to the opener.
        const std::string logFolder = m_logDir->path().toStdString() + "/log";
        const std::string statFolder = m_logDir->path().toStdString() + "/stat";
        std::filesystem::create_directories(logFolder);
        std::filesystem::create_directories(statFolder);
        m_settings->m_sLogFilePath = logFolder;
        m_settings->m_sStatFilePath = statFolder;
        Action(cmd::OPEN_LOG_PATH)->trigger();
        Action(cmd::OPEN_STAT_PATH)->trigger();
        // Each command hands its folder path unchanged to the opener, in trigger order, and no
        // message appears when opening succeeds.
        QCOMPARE(m_opened, (std::vector<std::string>{logFolder, statFolder}));
        QVERIFY(m_messages->Messages().empty());
    }

    // Four rows: for each folder command, the folder either exists and the opener then fails, or
    // is missing; each case has its own opening sentence.
    void folderCommandsThatFailSayWhatFailedAndWhatToDo_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<QString>("expected");
        QTest::newRow("log folder, no handler")
            << cmd::OPEN_LOG_PATH << true
            << "The log folder could not be opened: the desktop has no program to open it.";
        QTest::newRow("statistics folder, no handler")
            << cmd::OPEN_STAT_PATH << true
            << "The statistics folder could not be opened: the desktop has no program to open "
               "it.";
        QTest::newRow("log folder gone")
            << cmd::OPEN_LOG_PATH << false << "The log folder cannot be opened: it does not exist.";
        QTest::newRow("statistics folder gone")
            << cmd::OPEN_STAT_PATH << false
            << "The statistics folder cannot be opened: it does not exist.";
    }

    void folderCommandsThatFailSayWhatFailedAndWhatToDo() {
        QFETCH(int, command);
        QFETCH(bool, folderExists);
        QFETCH(QString, expected);
        const std::string folder = m_logDir->path().toStdString() + "/folder";
        // Rows without the folder leave it uncreated, so the command has to notice that it is
        // missing.
        if (folderExists)
            std::filesystem::create_directories(folder);
        // Both paths name the same folder, so one setup serves either command.
        m_settings->m_sLogFilePath = folder;
        m_settings->m_sStatFilePath = folder;
        // The opener fails whenever it is reached, which gives the "no program to open it" text
        // for an existing folder.
        m_openResult = false;
        Action(command)->trigger();
        // The opener is reached only when the folder exists; a missing folder is reported before
        // any attempt to open it.
        QCOMPARE(m_opened.size(), std::size_t{folderExists ? 1u : 0u});
        QCOMPARE(m_messages->Messages().size(), std::size_t{1});
        const SMessage& message = m_messages->Messages()[0].message;
        QCOMPARE(message.icon, EMessageIcon::Warning);
        // rfind at position 0 checks that the message starts with the expected sentence.
        QVERIFY2(message.text.rfind(expected.toStdString(), 0) == 0, message.text.c_str());
        // The path, on a line of its own, so that it can be opened by hand.
        QVERIFY2(message.text.find("\n\nFolder: " + folder + "\n\n") != std::string::npos,
                 message.text.c_str());
    }

    void theShortcutsShownInTheMenusAreBound() {
        // A menu text with a tab shows a key; that key must do the command.
        int shown = 0;
        // Every menu entry of every top-level menu is checked; the count below fixes how many show
        // a key.
        for (QAction* top : m_frame->menuBar()->actions()) {
            for (QAction* action : top->menu()->actions()) {
                // section(tab, 1) takes everything after the first tab; entries without a tab give
                // an empty string and are skipped.
                const QString keys = action->text().section(QLatin1Char('\t'), 1).trimmed();
                if (keys.isEmpty())
                    continue;
                ++shown;
                // PortableText parses the shown text in its portable form, the one used in the
                // menu text.
                QVERIFY2(
                    action->shortcuts().contains(QKeySequence(keys, QKeySequence::PortableText)),
                    qPrintable(action->text()));
            }
        }
        QCOMPARE(shown, 2); // Ctrl+S and Ctrl+O
    }

    void sitePublishingRunsWithTheLinkAndItsNoticesReachTheLogWindow() {
        // A local broker started by the test; its log becomes the failure message if it does not
        // start.
        site::TestBroker broker;
        QVERIFY2(broker.Start(), broker.Log().c_str());
        site::SSitePublishSettings publishing;
        publishing.enabled = true;
        // ToStore writes the publishing settings into the store the frame was built over, and
        // Connect reads them from there.
        publishing.address = broker.Url("plant");
        publishing.receiver = "desk";
        QVERIFY(publishing.ToStore(*m_settings));

        CCorvaneView& view = m_frame->View();
        QVERIFY(view.Connect());
        QVERIFY(m_messages->Messages().empty());
        const CLogListModel& log = view.LogList().Model();
        // Returns the first log line whose column 3 holds the text, or -1.
        const auto lineWith = [&log](const QString& text) {
            for (int line = 0; line < log.LineCount(); ++line)
                if (log.ItemText(line, 3).contains(text))
                    return line;
            return -1;
        };
        // Publishing connects in the background, so the test polls for up to 20 seconds for the
        // notice; column 1 of that line holds its level.
        QTRY_VERIFY_WITH_TIMEOUT(
            lineWith(QStringLiteral("Site publishing: connected to ")) >= 0, 20000);
        QCOMPARE(log.ItemText(lineWith(QStringLiteral("Site publishing: connected to ")), 1),
                 QStringLiteral("INFO"));
        view.Disconnect();

        // A setting that cannot work: a message, and receiving goes on without publishing.
        publishing.address = "mqtt://127.0.0.1";
        // An address with no site in it: Connect still succeeds, one "Site publishing" message
        // explains the setting, and the monitor stays connected.
        QVERIFY(publishing.ToStore(*m_settings));
        QVERIFY(view.Connect());
        QCOMPARE(m_messages->Messages().size(), std::size_t{1});
        QCOMPARE(m_messages->Messages()[0].message.caption, std::string("Site publishing"));
        QVERIFY(m_messages->Messages()[0].message.text.find("names no site") !=
                std::string::npos);
        QVERIFY(view.IsConnected());
        view.Disconnect();
    }

    void theMenuKeysTriggerTheirCommands() {
        CCorvaneView& view = m_frame->View();
        QVERIFY(view.Connect());
        // A telegram is fed and the receive buffer polled, so a statistics line exists and Save
        // Stat File is enabled.
        view.ProcessTelegram(SensorTelegram());
        view.PollReceiveBuffer();
        std::vector<monitor::FileDialogRequest> asked;
        // The chooser returns no file, so the save ends after the request is recorded.
        view.Dialogs().SetFileChooser([&](const monitor::FileDialogRequest& request) {
            asked.push_back(request);
            return std::optional<std::string>();
        });
        m_frame->show();
        // Key clicks reach shortcuts only in the active window, so the test waits for it to become
        // active.
        QApplication::setActiveWindow(m_frame.get());
        QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));

        // Ctrl+S: "&Save Stat File As..." asks for the statistics file.
        QTest::keyClick(m_frame.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(asked.size(), std::size_t{1});
        QCOMPARE(asked[0].kind, monitor::FileDialogRequest::Kind::Save);

        // Ctrl+O: "View current logfile ..." opens the log file.
        QTest::keyClick(m_frame.get(), Qt::Key_O, Qt::ControlModifier);
        // Ctrl+O passes the current log file's full path to the opener, and no message appears.
        QCOMPARE(m_opened, std::vector<std::string>{view.LogFile().GetFullPath()});
        QVERIFY(m_messages->Messages().empty());
        view.Disconnect();
    }

    void viewingALogFileThatCannotBeOpenedSaysWhereItIs() {
        CCorvaneView& view = m_frame->View();
        QVERIFY(view.Connect());
        // Connecting once makes the log file, so there is a path to report after disconnecting.
        view.Disconnect();
        m_openResult = false;
        Action(cmd::VIEW_LOG_FILE)->trigger();
        QCOMPARE(m_opened, std::vector<std::string>{view.LogFile().GetFullPath()});
        QCOMPARE(m_messages->Messages().size(), std::size_t{1});
        const std::string text = m_messages->Messages()[0].message.text;
        // The path sits on a line of its own between blank lines, as in the folder messages.
        QVERIFY2(text.find("\n\nFile: " + view.LogFile().GetFullPath() + "\n\n") !=
                     std::string::npos,
                 text.c_str());
        // The log file is a CSV file by default.
        QVERIFY2(text.find("spreadsheet program") != std::string::npos, text.c_str());
    }

    void logFileAndStatisticsCommandsFollowTheMonitorsState() {
        CCorvaneView& view = m_frame->View();
        // These four commands are disabled before a connection because there is no log file and no
        // statistics yet.
        const int stateCommands[] = {cmd::SAVE_STAT_FILE, cmd::VIEW_LOG_FILE, cmd::TB_OPEN_LOG_FILE,
                                     cmd::CLEAR_LOG_FILE};
        for (int command : stateCommands)
            QVERIFY2(!Action(command)->isEnabled(), qPrintable(QString::number(command)));

        // Connecting makes the log file; a received telegram makes a statistics line.
        QVERIFY(view.Connect());
        view.ProcessTelegram(SensorTelegram());
        view.PollReceiveBuffer();
        for (int command : stateCommands)
            QVERIFY2(Action(command)->isEnabled(), qPrintable(QString::number(command)));

        std::vector<std::string> opened;
        // A local opener that always succeeds replaces the fixture's for the toolbar log-file
        // command.
        view.Dialogs().SetOpener([&](const std::string& path) {
            opened.push_back(path);
            return true;
        });
        Action(cmd::TB_OPEN_LOG_FILE)->trigger();
        QCOMPARE(opened, std::vector<std::string>{view.LogFile().GetFullPath()});

        const std::string statFile = m_logDir->path().toStdString() + "/stat.txt";
        // The chooser returns a file inside the temporary folder, so the save really writes it and
        // the test can read it back.
        view.Dialogs().SetFileChooser(
            [&](const monitor::FileDialogRequest&) { return std::optional(statFile); });
        Action(cmd::SAVE_STAT_FILE)->trigger();
        std::ifstream in(statFile);
        std::stringstream text;
        text << in.rdbuf();
        QVERIFY(text.str().find("SUMMARY STATISTICAL RESULT") != std::string::npos);
        // FF1234 is the id from SensorTelegram, written without the leading zeros.
        QVERIFY(text.str().find("FF1234") != std::string::npos);

        // ERROR INFO reports through the message service; only the caption of the newest message
        // is checked.
        Action(cmd::ERROR_INFO)->trigger();
        QCOMPARE(m_messages->Messages().back().message.caption, std::string("ERROR INFO"));

        // "Clear Log Window  and Statistical measurements" leaves nothing to save.
        Action(cmd::CLEAR_LOG_AND_STAT)->trigger();
        // Clearing the statistics disables Save Stat File again and empties the log window.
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
        // After clearing, the first new line is numbered 1 again in column 0.
        QCOMPARE(view.LogList().Model().ItemText(0, 0), QStringLiteral("1"));
    }

    void editCommandsGoToTheFocusedField() {
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
        // The port combo is editable, so it has a line edit to receive the edit commands.
        auto* port = qobject_cast<QComboBox*>(m_frame->View().Control(CCorvaneView::IDC_PORT));
        QVERIFY(port && port->lineEdit());
        port->lineEdit()->setText(QStringLiteral("/dev/ttyUSB0"));
        port->lineEdit()->setFocus();
        QApplication::setActiveWindow(m_frame.get());
        // Focus arrives through the event loop, so it is polled.
        QTRY_VERIFY(port->lineEdit()->hasFocus());
        port->lineEdit()->selectAll();
        // Cut and Undo act on the widget that has focus: the selected text is cut, then Undo
        // restores it.
        Action(cmd::EDIT_CUT)->trigger();
        QCOMPARE(port->lineEdit()->text(), QString());
        Action(cmd::EDIT_UNDO)->trigger();
        QCOMPARE(port->lineEdit()->text(), QStringLiteral("/dev/ttyUSB0"));
    }

    void exitClosesTheWindow() {
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
        // Exit closes the shown window.
        Action(cmd::APP_EXIT)->trigger();
        QVERIFY(!m_frame->isVisible());
    }

    void theAboutBoxShowsTheVersionTexts() {
        // WhatsNewPath gives the file the box reads; the test writes it with a CR LF, a blank line
        // and a last line without an end.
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
        // The platform field must not name Windows.
        QVERIFY(!box->ControlText(CAboutBox::IDC_PLATFORM).contains("Windows"));
        QVERIFY(!box->ControlText(CAboutBox::IDC_LICENCE).isEmpty());

        std::string version;
        std::string created;
        // GetVersion fills both strings; the dependencies field shows them joined by one blank.
        CLinkwell::GetVersion(version, created);
        QCOMPARE(box->ControlText(CAboutBox::IDC_DEPENDENCIES),
                 QString::fromStdString(version + " " + created));
        QVERIFY(
            box->ControlText(CAboutBox::IDC_DEPENDENCIES).startsWith("Linkwell 3.12.0.0 Created:"));
        // The CR LF comes back as a plain line feed, the blank line is kept, and a line feed is
        // added after the last line.
        QCOMPARE(box->ControlText(CAboutBox::IDC_WHATS_NEW),
                 QStringLiteral("Corvane 4.1.0.0\n- first line\n\n- last line without end\n"));
        // An unknown control id gives an empty text.
        QCOMPARE(box->ControlText(999), QString());
    }

    void aMissingWhatsNewLeavesTheFieldEmpty() {
        // A file that does not exist reads as an empty text, and the box then shows an empty
        // field.
        QCOMPARE(CAboutBox::ReadWhatsNew(m_folder->path() + "/none.txt"), QString());
        std::unique_ptr<CAboutBox> box(m_frame->CreateAboutBox());
        QCOMPARE(box->ControlText(CAboutBox::IDC_WHATS_NEW), QString());
    }

    void aVeryLongWhatsNewLineIsShownInPieces() {
        const QString path = m_folder->path() + "/long.txt";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The reader splits a line longer than 65535 characters, so 70000 "x" come back as pieces
        // of 65535 and 4465, followed by "end".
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
        // The about command returns without waiting for the box, so the test finds the box as a
        // child and polls until it is visible.
        auto* box = m_frame->findChild<CAboutBox*>();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        box->accept();
    }

    void theSplashShowsTheVersionOnceAtATime() {
        // ShowSplash returns null while a splash is already showing, and Current returns the one
        // that is showing; the test then polls for up to ten seconds for it to remove itself.
        CSplashWindow* splash = CSplashWindow::ShowSplash();
        QVERIFY(splash);
        QCOMPARE(splash->VersionLine(), QStringLiteral("Version: 4.1.0.0"));
        QVERIFY(!CSplashWindow::ShowSplash());
        QCOMPARE(CSplashWindow::Current(), splash);
        // The window is at least as wide as the right edge of the version rectangle.
        QVERIFY(splash->width() >= CSplashWindow::VersionRect().right());
        // It removes itself after its time.
        QTRY_VERIFY_WITH_TIMEOUT(!CSplashWindow::Current(), 10000);
    }

    // The menu command and the toolbar button open the time-limit options; what OK takes
    // applies to the actions at once.
    // Module detection opens the ports itself: the sending dialogs and plug-ins, which send
    // through the module object, are held meanwhile.
    void moduleDetectionHoldsTheModuleObjectsSending() {
        // The test emits the view's DetectionRunning signal itself and checks that the frame holds
        // sending on the module object and releases it.
        ModulCom& module = ModulCom::ref(nullptr);
        QVERIFY(!module.IsSendingHeld());
        emit m_frame->View().DetectionRunning(true);
        QVERIFY(module.IsSendingHeld());
        emit m_frame->View().DetectionRunning(false);
        QVERIFY(!module.IsSendingHeld());
    }

    void bothViolationCommandsOpenTheOptionsDialog() {
        // The menu command and its toolbar twin must behave the same.
        for (int command : {cmd::TVIOLATION_OPTIONS, cmd::TB_TVIOLATION_OPTIONS}) {
            // The beep setting is reset and applied before each round, so the click turns it on
            // every time.
            m_settings->m_bTViolationBeep = 0;
            m_frame->View().ApplyViolationSettings();
            bool shown = false;
            // The zero timer fires inside the event loop that runs while the dialog is open, so
            // the dialog is found, ticked and accepted before trigger returns.
            QTimer::singleShot(0, m_frame.get(), [this, &shown] {
                auto* dlg = m_frame->findChild<CViolationOptionsDlg*>();
                QVERIFY(dlg);
                shown = dlg->isVisible() && dlg->windowTitle() == "TViolation options";
                qobject_cast<QCheckBox*>(dlg->Control(CViolationOptionsDlg::IDC_BEEP))->click();
                dlg->accept();
            });
            Action(command)->trigger();
            QVERIFY2(shown, qPrintable(QString::number(command)));
            // Accepting stores the ticked beep as 1 in the settings and passes it on to the
            // violation handler at once.
            QCOMPARE(m_settings->m_bTViolationBeep, 1);
            QVERIFY(m_frame->View().ViolationHandler().Settings().beep);
        }
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test, with init and
// cleanup around it.
QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
