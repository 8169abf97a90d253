/*
 * Tests the plug-in interface from the plug-in's side. The probe library is opened once for the
 * whole run, and its exported probe functions are looked up by name and called. Before each test,
 * init moves a fake device into the ModulCom instance, points the log folder at a temporary
 * directory, builds the monitor view on that instance and registers it as the view the API
 * forwards to. cleanup undoes these steps in reverse order. The tests check that the plug-in
 * reaches the program's module object, that its columns and lines land in the view's log list
 * model, and that a telegram it sends is logged and reaches the device.
 */
#include "modulcom/ApiLogView.h"
#include "modulcom/CorvaneApi.h"
#include "modulcom/ModulCom.h"

#include "messagebox/testing/ScriptedMessageService.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/LogListView.h"

#include "FakeDevice.h"

#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

#include <memory>

#ifndef PROBE_PLUGIN_PATH
#error "PROBE_PLUGIN_PATH must name the probe plug-in"
#endif

using TelegramStructure::BasicTelegram;

namespace {

// Casts the address dlsym finds in the library to the function pointer type F that the caller
// names, so F has to match the signature the plug-in exports.
template <typename F> F Lookup(void* library, const char* name) {
    return reinterpret_cast<F>(dlsym(library, name));
}

} // namespace

// The plug-in interface as a plug-in sees it: loaded at run time, bound to this program.
class PluginApiTest : public QObject {
    Q_OBJECT

private:
    // Handle of the probe library, shared by every test; it is null until initTestCase opens it.
    void* m_library = nullptr;
    std::unique_ptr<QTemporaryDir> m_logDir;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CScriptedMessageService> m_messages;
    std::unique_ptr<CCorvaneView> m_view;
    // Pointer into the device that init hands to ModulCom, kept so tests can read what was sent;
    // it is not owned here.
    CFakeDevice* m_device = nullptr;

private slots:
    void initTestCase() {
        // RTLD_NOW: every undefined symbol of the plug-in must be found in this program.
        m_library = dlopen(PROBE_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        // On failure the text from dlerror becomes the test message, for example naming a symbol
        // that could not be resolved.
        QVERIFY2(m_library, dlerror());
    }
    void cleanupTestCase() {
        // The library is closed only if initTestCase managed to open it.
        if (m_library)
            dlclose(m_library);
    }
    void init() {
        auto device = std::make_unique<CFakeDevice>();
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        m_device = device.get();
        // Ownership of the fake device passes to the ModulCom instance that ref returns; the view
        // built below uses that same instance.
        ModulCom::ref(nullptr).AttachDevice(std::move(device));
        m_logDir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<CSettingsStore>("/nonexistent/Corvane.ini",
                                                      m_logDir->path().toStdString());
        // Log files go to this test's temporary directory, written as a path ending in a
        // separator.
        m_settings->m_sLogFilePath = m_logDir->path().toStdString() + "/";
        m_messages = std::make_unique<CScriptedMessageService>();
        // The view keeps references to the settings store and message service, so both are members
        // that live until after the view is reset.
        m_view = std::make_unique<CCorvaneView>(ModulCom::ref(nullptr), *m_settings, *m_messages);
        // Registering the view is what lets the plug-in's API calls reach its log list.
        corvane_api::SetLogView(m_view.get());
    }
    void cleanup() {
        // The view is unregistered before it is destroyed, so the API never holds a pointer to a
        // deleted view.
        corvane_api::SetLogView(nullptr);
        m_view.reset();
        // The instance is deleted only after the view built on it is gone.
        ModulCom::DeleteInstance();
    }

    void thePluginGetsTheProgramsModuleObject() {
        QCOMPARE(Lookup<int (*)()>(m_library, "ProbeInit")(), 1);
        // The pointer the plug-in returns must be the very object this program's ref gives, which
        // shows the plug-in's symbols were bound to this program.
        QCOMPARE(Lookup<ModulCom* (*)()>(m_library, "ProbeModulCom")(), &ModulCom::ref(nullptr));
    }

    void thePluginAddsColumnsAndLines() {
        QCOMPARE(Lookup<int (*)()>(m_library, "ProbeInit")(), 1);
        auto addColumn = Lookup<int (*)(const char*, int)>(m_library, "ProbeAddColumn");
        auto addLine = Lookup<int (*)(const char*, const char*, DWORD)>(m_library, "ProbeAddLine");

        // Added columns get indices 13 and 14 in order of addition, and index 15 then still holds
        // the title B-0.
        QCOMPARE(addColumn("Temp", 70), 13);
        QCOMPARE(addColumn("Hum", 50), 14);
        const CLogListModel& model = m_view->LogList().Model();
        QCOMPARE(model.ColumnTitle(13), QStringLiteral("Temp"));
        QCOMPARE(model.ColumnToolTip(14), QStringLiteral("Probe column Hum"));
        QCOMPARE(model.ColumnTitle(15), QStringLiteral("B-0"));
        QCOMPARE(m_view->LogView().ColumnWidth(13), 70);
        QCOMPARE(m_view->LogView().ColumnWidth(14), 50);

        // Each added line returns 3 here. Column 0 holds the running line number, starting at "1",
        // and the two texts fill columns 1 and 2.
        QCOMPARE(addLine("one", "two", 0), 3);
        QCOMPARE(addLine("three", "four", 0x0000FF), 3);
        QCOMPARE(model.LineCount(), 2);
        QCOMPARE(model.ItemText(0, 0), QStringLiteral("1"));
        QCOMPARE(model.ItemText(0, 1), QStringLiteral("one"));
        QCOMPARE(model.ItemText(0, 2), QStringLiteral("two"));
        // A colour of 0 leaves the line white (0xFFFFFF), while a non-zero colour such as 0x0000FF
        // is kept as given.
        QCOMPARE(model.LineColour(0), CLogListModel::Colour{0xFFFFFF});
        QCOMPARE(model.LineColour(1), CLogListModel::Colour{0x0000FF});

        // Without a monitor window the plug-in learns that nothing was added.
        corvane_api::SetLogView(nullptr);
        // With no view registered, adding a line returns 0 and adding a column returns -1.
        QCOMPARE(addLine("x", "y", 0), 0);
        QCOMPARE(addColumn("Gone", 10), -1);
    }

    void aTelegramThePluginSendsIsLoggedWhileConnected() {
        QCOMPARE(Lookup<int (*)()>(m_library, "ProbeInit")(), 1);
        auto send = Lookup<int (*)(BasicTelegram*)>(m_library, "ProbeSend");
        BasicTelegram telegram;
        telegram.m_length = 11;
        telegram.m_org = 0x07;
        telegram.m_id = 0x00FEDCBA;
        // The telegram has to be encapsulated successfully before it can be sent.
        QVERIFY(telegram.encapsulateTRT());

        // The view is connected first, since the test expects the telegram to be logged only while
        // connected.
        QVERIFY(m_view->Connect());
        QVERIFY(send(&telegram) != 0);
        // The line appears asynchronously, so the count is polled for up to 5000 ms instead of
        // being checked once.
        QTRY_COMPARE_WITH_TIMEOUT(m_view->LogList().Model().LineCount(), 1, 5000);
        QCOMPARE(m_view->LogList().Model().ItemText(0, 1), QStringLiteral("TRT"));
        // Column 5 shows the id in hex with its leading zeros dropped: 0x00FEDCBA becomes
        // "0xFEDCBA".
        QCOMPARE(m_view->LogList().Model().ItemText(0, 5), QStringLiteral("0xFEDCBA"));
        // The fake device records 14 bytes for this telegram.
        QCOMPARE(m_device->Sent().size(), std::size_t{14});
        m_view->Disconnect();
        // Connecting, sending and disconnecting must not have raised any message.
        QVERIFY(m_messages->Messages().empty());
    }
};

QTEST_MAIN(PluginApiTest)
#include "PluginApiTest.moc"
