// The "&Send telegram" menu of the main window against the module simulator: which commands
// are offered for which link state and module type, and what choosing one does.

#include "modulcom/ModulCom.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/ModulComHandOver.h"

#include "sending/SendMenuRule.h"
#include "sending/ui/DialogLayout.h"
#include "sending/ui/ReceivingDlg.h"
#include "sending/ui/SendDialogs.h"

#include "messagebox/testing/ScriptedMessageService.h"
#include "monitor/SettingsStore.h"
#include "monitor/ui/CorvaneView.h"

#include "modulesim/ModuleSimulator.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;

// Seven commands checked as a group: every loop expects them to share one enabled state, except
// the command whose dialog is open.
const int kSendCommands[] = {cmd::SEND_KBX6X,   cmd::SEND_SNV7X,    cmd::SEND_SNV85,
                             cmd::SEND_WHG40,   cmd::SEND_TCT_FREE, cmd::SEND_TCT_XTR32,
                             cmd::SEND_TRT_FREE};

// Must match a module-type entry of the combo box exactly, since ConnectAs looks it up with
// findText.
const char* const kTransceiver = "Transceiver/Receiver";
// Given to the simulator; the ID-range test expects the dialog to report exactly this value.
constexpr DWORD kBaseId = 0xFF812340;

} // namespace

class SendMenuTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<modulesim::ModuleSimulator> m_sim;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CScriptedMessageService> m_messages;
    // The view gets a raw pointer to this, so cleanup resets it only after the frame.
    std::unique_ptr<CModulComHandOver> m_handOver;
    std::unique_ptr<CMainFrame> m_frame;

    CCorvaneView& View() const { return m_frame->View(); }
    QAction* Action(int command) const { return m_frame->Action(command); }
    CReceivingDlg* DialogOf(int command) const {
        // The result of DialogFor is dereferenced unchecked, so only commands that map to a dialog
        // may be passed.
        return m_frame->SendDialogs().Dialog(*sending::CSendMenuRule::DialogFor(command));
    }

    // Opens and closes the menu, as the user does before choosing: the entries take their
    // state then.
    void ShowSendMenu() const {
        // The menu is looked up by its title without the ampersand; a null result fails the test
        // through QVERIFY, which leaves only this helper.
        QMenu* menu = m_frame->TopMenu(QStringLiteral("Send telegram"));
        QVERIFY(menu);
        // popup and hide let whatever updates the entries when the menu opens run once before the
        // test reads the actions.
        menu->popup(QPoint(0, 0));
        menu->hide();
    }

    // Chooses the module type and presses Connect.
    void ConnectAs(const QString& moduleType) {
        auto* combo = qobject_cast<QComboBox*>(View().Control(CCorvaneView::IDC_MODULE));
        QVERIFY(combo);
        const int index = combo->findText(moduleType);
        QVERIFY2(index >= 0, qPrintable(moduleType));
        combo->setCurrentIndex(index);
        // Points the view at the simulator's port, so Connect opens the simulator rather than a
        // real device.
        View().PreselectPort(QString::fromStdString(m_sim->portPath()));
        qobject_cast<QPushButton*>(View().Control(CCorvaneView::IDC_CONNECT))->click();
        QVERIFY2(View().IsConnected(), "the view did not connect to the simulator");
        // Also waits until the simulator sees the other end, so later sends are not lost before
        // the link is up.
        QVERIFY(m_sim->waitForPeer(10s));
    }

    void Disconnect() {
        // The Connect button toggles: pressing it while connected disconnects.
        qobject_cast<QPushButton*>(View().Control(CCorvaneView::IDC_CONNECT))->click();
        QVERIFY(!View().IsConnected());
    }

private slots:
    void init() {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        modulesim::SimulatorOptions options; // no virtual senders: only answers
        // No settle time, so the simulator answers at once after connecting.
        options.connectSettle = 0ms;
        options.baseId = kBaseId;
        m_sim = std::make_unique<modulesim::ModuleSimulator>(options);
        std::string error;
        QVERIFY2(m_sim->start(&error), error.c_str());

        // The module object is reached through ref(nullptr) by the test, the frame and the
        // hand-over alike; cleanup deletes it after each slot.
        QVERIFY(ModulCom::ref(nullptr).InitDevice("Serial"));
        const std::string folder = m_folder->path().toStdString();
        m_settings = std::make_unique<CSettingsStore>(folder + "/Corvane.ini", folder);
        // Log and statistics files go to the temporary folder, so no slot writes outside it.
        m_settings->m_sLogFilePath = folder;
        m_settings->m_sStatFilePath = folder;
        m_messages = std::make_unique<CScriptedMessageService>();
        m_frame = std::make_unique<CMainFrame>(ModulCom::ref(nullptr), *m_settings, *m_messages);
        // As the program does: what the monitor receives goes on to the open dialogs.
        m_handOver = std::make_unique<CModulComHandOver>(ModulCom::ref(nullptr));
        View().SetHandOver(m_handOver.get());
    }

    void cleanup() {
        // The window (and the view, which closes the port) before the module object.
        m_frame.reset();
        m_handOver.reset();
        // Deleted after the frame and the hand-over, both of which were given this object.
        ModulCom::DeleteInstance();
        // The simulator goes after the module object that was connected to it.
        m_sim.reset();
        m_settings.reset();
    }

    void theCommandsFollowTheLinkAndTheModuleType_data() {
        QTest::addColumn<QString>("moduleType");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("transceiver") << kTransceiver << true;
        QTest::newRow("laboratory transceiver") << "XTRLAB (transrceiver for laboratory)" << true;
        // A receiver type connects but offers none of the send commands.
        QTest::newRow("subtelegram receiver") << "ZPK (receiver - shows subtelegrams)" << false;
    }

    void theCommandsFollowTheLinkAndTheModuleType() {
        QFETCH(QString, moduleType);
        QFETCH(bool, enabled);
        // Disconnected, nothing is offered, from the start and when the menu opens.
        for (int command : kSendCommands)
            QVERIFY2(!Action(command)->isEnabled(), qPrintable(QString::number(command)));
        ShowSendMenu();
        for (int command : kSendCommands)
            QVERIFY2(!Action(command)->isEnabled(), qPrintable(QString::number(command)));

        // Connecting and disconnecting change the entries at once; opening the menu agrees.
        ConnectAs(moduleType);
        for (int command : kSendCommands) {
            QCOMPARE(Action(command)->isEnabled(), enabled);
            // The frame's own rule must agree with the action state for each command.
            QCOMPARE(m_frame->IsSendCommandEnabled(command), enabled);
        }
        ShowSendMenu();
        for (int command : kSendCommands)
            QCOMPARE(Action(command)->isEnabled(), enabled);

        Disconnect();
        for (int command : kSendCommands)
            QVERIFY2(!Action(command)->isEnabled(), qPrintable(QString::number(command)));
        ShowSendMenu();
        for (int command : kSendCommands)
            QVERIFY2(!Action(command)->isEnabled(), qPrintable(QString::number(command)));
    }

    void choosingACommandOpensItsDialog_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("caption");
        QTest::newRow("600") << 600 << "KBX6x (RPS telegram)";
        QTest::newRow("601") << 601 << "SNV 7x (4BS telegram)";
        QTest::newRow("602") << 602 << "SNV 85 (1BS telegram)";
        QTest::newRow("603") << 603 << "WHG40 (RPS telegram)";
        QTest::newRow("605") << 605 << "TCT free";
        QTest::newRow("606") << 606 << "Send TCT telegram";
        // Each command has its own caption; for example 605 and 606 differ even though both
        // captions name TCT.
        QTest::newRow("607") << 607 << "Send telegram";
    }

    void choosingACommandOpensItsDialog() {
        QFETCH(int, command);
        QFETCH(QString, caption);
        ConnectAs(kTransceiver);
        ShowSendMenu();
        Action(command)->trigger();

        CReceivingDlg* dialog = DialogOf(command);
        QCOMPARE(dialog->windowTitle(), caption);
        QVERIFY(dialog->IsOpen());
        QVERIFY(dialog->isVisible());
        // The dialog is parented to the main window and marks the module object as having an
        // active receiving dialog until CloseDialog.
        QCOMPARE(dialog->parentWidget(), m_frame.get());
        QVERIFY(ModulCom::ref(nullptr).IsReceivingDlgActive());
        // Only the open dialog's command is off, at once and when the menu opens again.
        for (int other : kSendCommands)
            QCOMPARE(Action(other)->isEnabled(), other != command);
        ShowSendMenu();
        for (int other : kSendCommands)
            QCOMPARE(Action(other)->isEnabled(), other != command);

        QVERIFY(dialog->CloseDialog());
        QVERIFY(Action(command)->isEnabled());
        QVERIFY(!ModulCom::ref(nullptr).IsReceivingDlgActive());
    }

    void anOpenedDialogSendsThroughTheConnectedModule() {
        ConnectAs(kTransceiver);
        ShowSendMenu();
        Action(cmd::SEND_KBX6X)->trigger();
        CReceivingDlg* dialog = DialogOf(cmd::SEND_KBX6X);
        QVERIFY(dialog->IsOpen());
        // Matched by the object name CDialogLayout gives control 258.
        auto* send = dialog->findChild<QPushButton*>(CDialogLayout::Name(258)); // "Push"
        QVERIFY(send);
        send->click();
        QVERIFY(m_sim->waitForFrames(1, 10s));
        // Only the byte at index 3 of the first frame the simulator received is checked.
        QCOMPARE(m_sim->receivedFrames().front().bytes.at(3), BYTE{0x05}); // RPS
    }

    void theModuleAnswerReachesTheOpenedDialog() {
        ConnectAs(kTransceiver);
        ShowSendMenu();
        Action(cmd::SEND_KBX6X)->trigger();
        CReceivingDlg* dialog = DialogOf(cmd::SEND_KBX6X);
        auto* idRange = dialog->findChild<QPushButton*>(CDialogLayout::Name(450));
        QVERIFY(idRange);
        idRange->click();
        // The monitor's poll takes the answer from the link and hands it to the dialog.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->BaseId(), kBaseId, 10000);
    }

    void aCommandChosenAfterTheLinkWentDownOpensNothing() {
        ConnectAs(kTransceiver);
        ShowSendMenu();
        QVERIFY(Action(cmd::SEND_TRT_FREE)->isEnabled());
        // The action was enabled when the menu last opened; disconnecting afterwards must still
        // stop the later trigger from opening the dialog or marking a receiving dialog active.
        Disconnect();
        Action(cmd::SEND_TRT_FREE)->trigger();
        QVERIFY(!DialogOf(cmd::SEND_TRT_FREE)->IsOpen());
        QVERIFY(!ModulCom::ref(nullptr).IsReceivingDlgActive());
    }
};

QTEST_MAIN(SendMenuTest)
#include "SendMenuTest.moc"
