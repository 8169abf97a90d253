// The plug-in host in the main window, with test plug-ins: the "&Plugins" menu and toolbar
// commands, the start-up autoload, the manager dialog, the plug-ins' log columns and lines,
// and unloading when the window goes.

#include "pluginhost/PluginTestSupport.h"

#include "modulcom/ModulCom.h"
#include "shell/CommandIds.h"
#include "shell/DlgPluginSelect.h"
#include "shell/MainFrame.h"
#include "shell/ModulComHandOver.h"
#include "shell/QtPluginHost.h"
#include "shell/pluginhost/PluginManager.h"

#include "messagebox/testing/ScriptedMessageService.h"
#include "monitor/SettingsStore.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/LogListView.h"

#include "FakeDevice.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using plugintest::Recorded;
using plugintest::RecordsOf;

namespace {

// One menu entry as it appears: its text, or "-" for a separator.
QStringList Entries(const QMenu* menu) {
    // A separator has no text of its own, so it is shown as "-" to keep its place visible when
    // menus are compared.
    QStringList entries;
    for (const QAction* action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
}

// Where `record` stands in the records; -1 when it is not there.
int PositionOf(const std::string& record) {
    // Records are searched from the front, so a record written more than once reports where it
    // first appears.
    const auto& records = plugintest::Records();
    const auto it = std::find(records.begin(), records.end(), record);
    return it == records.end() ? -1 : static_cast<int>(it - records.begin());
}

} // namespace

// Qt Test runs init before and cleanup after each slot, so every test gets a fresh plug-in folder,
// log folder, settings, message service and main window, and starts with an empty record list.
class PluginHostTest : public QObject {
    Q_OBJECT

private:
    // Folder the tests drop test plug-ins into; MakeFrame points the frame's plug-in manager at
    // it.
    std::unique_ptr<plugintest::PluginFolder> m_plugins;
    std::unique_ptr<QTemporaryDir> m_logDir;
    // The frame is handed the settings and the message service by reference, and cleanup resets
    // the frame before anything else.
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CScriptedMessageService> m_messages;
    // Passes what the monitor receives on to the plug-in manager; the view is given only its raw
    // pointer.
    std::unique_ptr<CModulComHandOver> m_handOver;
    std::unique_ptr<CMainFrame> m_frame;

    CPluginManager& Manager() const { return m_frame->PluginManager(); }
    QMenu* PluginsMenu() const { return m_frame->TopMenu(QStringLiteral("Plugins")); }
    // The model behind the monitor view's log list; the checks of columns and lines read the
    // model, not the widget.
    const CLogListModel& Log() const { return m_frame->View().LogList().Model(); }

    // A main window as the program makes it: its plug-ins come from `m_plugins`, and what the
    // monitor receives goes to them.
    void MakeFrame() {
        // ModulCom::ref(nullptr) is the one instance that init gives a fake device and cleanup
        // deletes; the frame is built on it.
        m_frame = std::make_unique<CMainFrame>(ModulCom::ref(nullptr), *m_settings, *m_messages);
        // The folder is set before any load or discovery, so every later load looks only at this
        // test's plug-ins.
        m_frame->PluginManager().SetFolder(m_plugins->Path());
        // The hand-over is made after the frame because it needs the frame's plug-in manager.
        m_handOver = std::make_unique<CModulComHandOver>(ModulCom::ref(nullptr));
        m_handOver->SetPluginManager(&m_frame->PluginManager());
        m_frame->View().SetHandOver(m_handOver.get());
    }

private slots:
    void init() {
        // Without clearing, records left by an earlier test would satisfy this test's Recorded and
        // RecordsOf checks.
        plugintest::Records().clear();
        m_plugins = std::make_unique<plugintest::PluginFolder>();
        m_logDir = std::make_unique<QTemporaryDir>();
        // The ini path points into a folder that does not exist; the log folder is the temporary
        // one.
        m_settings = std::make_unique<CSettingsStore>("/nonexistent/Corvane.ini",
                                                      m_logDir->path().toStdString());
        m_settings->m_sLogFilePath = m_logDir->path().toStdString() + "/";
        m_messages = std::make_unique<CScriptedMessageService>();
        // The device is attached before MakeFrame, so the frame is built on an instance that
        // already has it.
        ModulCom::ref(nullptr).AttachDevice(std::make_unique<CFakeDevice>());
        MakeFrame();
    }

    void cleanup() {
        // The frame goes first: the view was given the hand-over's raw pointer and the frame uses
        // the ModulCom instance, so both must still exist while it is destroyed; the plug-in
        // folder is removed last.
        m_frame.reset();
        m_handOver.reset();
        ModulCom::DeleteInstance();
        m_plugins.reset();
    }

    // The menu command and the toolbar command run the same load, so one test body serves both
    // rows.
    void loadingPutsThePlugInsIntoThePluginsMenuOnce_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("menu") << cmd::LOAD_PLUGINS;
        QTest::newRow("toolbar") << cmd::TB_LOAD_PLUGINS;
    }
    void loadingPutsThePlugInsIntoThePluginsMenuOnce() {
        QFETCH(int, command);
        m_plugins->AddPlugin("tp_alpha", "alpha.so");
        m_plugins->AddPlugin("tp_beta", "beta.so");
        QVERIFY(m_frame->Action(command)->isEnabled());
        // Triggered twice on purpose: the second load must neither add menu entries again nor
        // initialise a plug-in again, as the menu and InitPlugIn count checks show.
        m_frame->Action(command)->trigger();
        m_frame->Action(command)->trigger();

        // The two fixed commands, one separator, then one entry per plug-in in file name order.
        QCOMPARE(Entries(PluginsMenu()),
                 (QStringList{"&Load Plug Ins", "&Plugin Manager...", "-", "Alpha", "Beta"}));
        // Plug-in commands are numbered from 40000 in load order, so alpha.so gets 40000 and
        // beta.so 40001.
        QCOMPARE(m_frame->Action(40000)->text(), QStringLiteral("Alpha"));
        QCOMPARE(m_frame->Action(40001)->text(), QStringLiteral("Beta"));
        QCOMPARE(RecordsOf("Alpha:InitPlugIn").size(), std::size_t{1});

        // Running Beta's command runs only Beta, and nothing is reported to the user.
        m_frame->Action(40001)->trigger();
        QVERIFY(Recorded("Beta:RunPlugin"));
        QVERIFY(!Recorded("Alpha:RunPlugin"));
        QVERIFY(m_messages->Messages().empty());
    }

    // The setting is an int; 1 must load the plug-ins at start-up and 0 must leave the manager
    // empty.
    void theStartUpLoadsThePlugInsWhenTheSettingSaysSo_data() {
        QTest::addColumn<int>("autoload");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("on") << 1 << true;
        QTest::newRow("off") << 0 << false;
    }
    void theStartUpLoadsThePlugInsWhenTheSettingSaysSo() {
        QFETCH(int, autoload);
        QFETCH(bool, loaded);
        m_plugins->AddPlugin("tp_alpha", "alpha.so");
        // AutoloadPlugins reads the setting when it runs, so changing it on the frame built in
        // init is enough.
        m_settings->m_bAutoloadPlugins = autoload;
        m_frame->AutoloadPlugins();
        QCOMPARE(Manager().Entries().size(), std::size_t{loaded ? 1u : 0u});
        QCOMPARE(Recorded("Alpha:InitPlugIn"), loaded);
        // With nothing loaded no command 40000 exists, so Action returns null.
        QCOMPARE(m_frame->Action(40000) != nullptr, loaded);
    }

    void theManagerDialogListsThePlugInsAndActivatesOnTheCheckBox() {
        const std::string alphaPath = m_plugins->AddPlugin("tp_alpha", "alpha.so");
        m_plugins->AddPlugin("tp_beta", "beta.so");
        m_plugins->AddPlugin("tp_no_init", "noinit.so");
        // The dialog is looked up as a child of the frame, since the command gives no handle to
        // it.
        m_frame->Action(cmd::PLUGIN_MANAGER)->trigger();
        auto* dialog = m_frame->findChild<CDlgPluginSelect*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Corvane Plugin Manager"));
        QAbstractItemModel* model = dialog->List().model();
        QCOMPARE(model->columnCount(), 7);
        QStringList headings;
        for (int column = 0; column < 7; ++column)
            headings << model->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headings, (QStringList{"Active", "Name", "Version", "Created", "Arch",
                                        "Description", "Path"}));

        // Opening discovered the plug-ins, in file name order; none is active yet.
        QCOMPARE(model->rowCount(), 3);
        const auto cell = [&](int row, int column) {
            return model->index(row, column).data().toString();
        };
        QCOMPARE(cell(0, 1), QStringLiteral("Alpha"));
        QCOMPARE(cell(0, 2), QStringLiteral("1.2.3.4"));
        // Only checked to be non-empty, unlike the other cells, which are compared exactly.
        QVERIFY(!cell(0, 3).isEmpty());
        QCOMPARE(cell(0, 4), QStringLiteral("1.0"));
        QCOMPARE(cell(0, 5), QStringLiteral("Corvane Alpha plugin"));
        QCOMPARE(cell(0, 6), QString::fromStdString(alphaPath));
        QCOMPARE(cell(1, 1), QStringLiteral("Beta"));
        // A plug-in without an init entry is still listed; it fails only when it is activated.
        QCOMPARE(cell(2, 1), QStringLiteral("NoInit"));
        const auto checked = [&](int row) {
            return model->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
        };
        for (int row = 0; row < 3; ++row)
            QVERIFY(!checked(row));

        // Checking activates at once, in the order the boxes are checked.
        QVERIFY(model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(checked(1));
        // Ids follow the order of activation, not of rows: Beta, checked first, takes 40000 and
        // Alpha, checked second, 40001.
        QCOMPARE(Manager().FindByName("Beta")->m_nCommandId, 40000);
        QCOMPARE(Entries(PluginsMenu()).last(), QStringLiteral("Beta"));
        QVERIFY(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(Manager().FindByName("Alpha")->m_nCommandId, 40001);

        // An active plug-in cannot be cleared.
        QVERIFY(!model->setData(model->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(checked(1));
        QVERIFY(Manager().FindByName("Beta")->m_bActive);
        // Refusing to clear the box did not run InitPlugIn a second time.
        QCOMPARE(RecordsOf("Beta:InitPlugIn").size(), std::size_t{1});

        // A plug-in that cannot be activated says so and its box stays clear.
        QVERIFY(!model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(!checked(2));
        // Exactly one message, and it names the plug-in that failed.
        QCOMPARE(m_messages->Messages().size(), std::size_t{1});
        QCOMPARE(m_messages->Messages()[0].message.text,
                 std::string("ERROR: Could not initialize plugin 'NoInit'\nInvalid or corrupt "
                             "Plug-In"));
        // A plug-in that failed to activate keeps its row.
        QCOMPARE(model->rowCount(), 3);

        // OK hides the dialog; the checks above already took effect without it.
        dialog->OkButton().click();
        QVERIFY(!dialog->isVisible());
    }

    void thePluginsMenuEntryFollowsASeparator() {
        // A "Plugins" menu with one item gets a separator first; without one nothing is added.
        QMainWindow window;
        // The title carries two accelerator marks, yet the host still finds it as the Plugins
        // menu.
        QMenu* plugins = window.menuBar()->addMenu(QStringLiteral("&Plug&ins"));
        plugins->addAction(QStringLiteral("&Load Plug Ins"));
        std::vector<int> made;
        // The host asks this callback for each action with the command id and the text; the ids it
        // was asked for are recorded in `made`.
        CQtPluginHost host(window, [&](int command, const QString& text) {
            made.push_back(command);
            return new QAction(text, &window);
        });
        QVERIFY(host.AppendPluginCommand(40000, "Alpha"));
        QVERIFY(host.AppendPluginCommand(40001, "Beta"));
        // The separator is added only before the first plug-in entry, not before each.
        QCOMPARE(Entries(plugins), (QStringList{"&Load Plug Ins", "-", "Alpha", "Beta"}));
        QCOMPARE(made, (std::vector<int>{40000, 40001}));

        QMainWindow bare;
        CQtPluginHost noMenu(bare, [&](int, const QString&) { return nullptr; });
        QVERIFY(!noMenu.AppendPluginCommand(40000, "Alpha"));
        // QMainWindow::menuBar creates a menu bar when there is none, so a null menuWidget shows
        // the host did not ask for one.
        QVERIFY(!bare.menuWidget());
    }

    void aPlugInAddsAColumnAndALineToTheLiveLogList() {
        m_plugins->AddPlugin("tp_columns", "columns.so");
        m_frame->LoadPlugins();
        // Running the plug-in is what adds its columns and its line.
        m_frame->Action(40000)->trigger();

        QVERIFY(Recorded("Columns:AddLogLine:4"));
        // The plug-in's own column lands at index 13, the next one at 14.
        QCOMPARE(Log().ColumnTitle(13), QStringLiteral("Probe"));
        QCOMPARE(Log().ColumnToolTip(13), QStringLiteral("Probe plug-in column"));
        QCOMPARE(Log().ColumnTitle(14), QStringLiteral("B-0"));
        QCOMPARE(m_frame->View().LogView().ColumnWidth(13), 60);
        QCOMPARE(Log().LineCount(), 1);
        // Column 0 carries the line number, column 1 the type and column 3 the plug-in's text.
        QCOMPARE(Log().ItemText(0, 0), QStringLiteral("1"));
        QCOMPARE(Log().ItemText(0, 1), QStringLiteral("PLUGIN"));
        QCOMPARE(Log().ItemText(0, 3), QStringLiteral("Probe line"));
        QCOMPARE(Log().LineColour(0), CLogListModel::Colour{0xFFFFFF});

        // Running it again adds a line, not a column.
        m_frame->Action(40000)->trigger();
        // Index 14 still has the same title after the second run.
        QCOMPARE(Log().ColumnTitle(14), QStringLiteral("B-0"));
        QCOMPARE(Log().LineCount(), 2);
        QCOMPARE(Log().ItemText(1, 0), QStringLiteral("2"));
        // The second line gets a different colour from the first.
        QCOMPARE(Log().LineColour(1), CLogListModel::Colour{0xD2FAFA});
    }

    void aPlugInWindowGetsItsTelegramsPosted() {
        m_plugins->AddPlugin("tp_window_0", "window.so");
        m_frame->LoadPlugins();
        m_frame->Action(40000)->trigger();
        TelegramStructure::BasicTelegram telegram;
        telegram.m_id = 0x00C0FFEE;
        // PassTelegram returns before the window has handled the telegram.
        Manager().PassTelegram(telegram);
        QVERIFY(!Recorded("Window0:window telegram:0xC0FFEE")); // posted, not handled inline
        // QTRY_VERIFY keeps the event loop running until the posted telegram has been delivered.
        QTRY_VERIFY(Recorded("Window0:window telegram:0xC0FFEE"));
    }

    // However a plug-in leaves its window, the window and its queued telegrams are gone before
    // the library is unloaded with the main window.
    void unloadingRemovesThePlugInsWindowFirst_data() {
        QTest::addColumn<QString>("plugin");
        QTest::newRow("deleted by DestroyPlugIn") << "tp_window_0";
        QTest::newRow("deleteLater in DestroyPlugIn") << "tp_window_1";
        QTest::newRow("no DestroyPlugIn") << "tp_window_2";
    }
    void unloadingRemovesThePlugInsWindowFirst() {
        QFETCH(QString, plugin);
        const std::string path = m_plugins->AddPlugin(plugin.toStdString(), "window.so");
        m_frame->LoadPlugins();
        m_frame->Action(40000)->trigger();
        // Records carry the plug-in's name as prefix, so the name comes from the manager's entry
        // rather than the file name.
        const std::string name = Manager().Entries().front().m_sName;
        TelegramStructure::BasicTelegram telegram;
        telegram.m_id = 0x0BADF00D;
        Manager().PassTelegram(telegram); // still queued when the window goes

        // Destroying the frame is what unloads the plug-ins.
        m_frame.reset();
        // Delivers what is still posted, including the queued telegram, which must not reach a
        // window that is gone.
        QCoreApplication::sendPostedEvents();
        // Deferred deletions are flushed in their own call, so a window left to deleteLater is
        // handled before the records are read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const int destroyed = PositionOf(name + ":window destroyed");
        const int unloaded = PositionOf(name + ":library unloaded");
        QVERIFY2(destroyed >= 0, "the plug-in's window was not destroyed");
        QVERIFY2(unloaded > destroyed, "the library was unloaded before its window went");
        // The queued telegram was dropped with its window, never handled.
        QVERIFY(!Recorded(name + ":window telegram:0xBADF00D"));
        QVERIFY(!plugintest::IsLoaded(path));
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test.
QTEST_MAIN(PluginHostTest)
#include "PluginHostTest.moc"
