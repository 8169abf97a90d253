// Opening the dialogs from the "&Send telegram" menu: registration with the module object,
// the menu's enabled states, Enter and Escape.

#include "DialogTestUtil.h"
#include "SimLink.h"

#include "sending/ui/DlgSendTCT.h"
#include "sending/ui/DlgSend_Kbx62.h"
#include "sending/ui/DlgSend_SNV85_1BS.h"
#include "sending/ui/SendDialogs.h"

#include "messagebox/testing/ScriptedMessageService.h"
#include "modulcom/ModulCom.h"
#include "monitor/WindowMessages.h"

#include <QSignalSpy>
#include <QTest>

using namespace sendingtest;
using sending::ESendDialog;

class SendDialogsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CSimLink> m_sim;
    CScriptedMessageService m_messages;
    // The saved TCT free entries handed to CSendDialogs.
    CStringArray m_saved{"RD_SYS_SW_VERSION@A55AAB4B0000000000000000004B"};

private slots:
    void init() {
        m_messages.Reset();
        m_sim = std::make_unique<CSimLink>();
        std::string error;
        QVERIFY2(m_sim->Connect(error), error.c_str());
    }

    void cleanup() { m_sim.reset(); }

    // Each row gives a menu command number, the expected resource id and the window title.
    void menuCommandsOpenTheirDialogs_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("resource");
        QTest::addColumn<QString>("caption");
        QTest::newRow("600") << 600 << 26 << "KBX6x (RPS telegram)";
        QTest::newRow("601") << 601 << 15 << "SNV 7x (4BS telegram)";
        QTest::newRow("602") << 602 << 8 << "SNV 85 (1BS telegram)";
        QTest::newRow("603") << 603 << 33 << "WHG40 (RPS telegram)";
        QTest::newRow("605") << 605 << 535 << "TCT free";
        QTest::newRow("606") << 606 << 473 << "Send TCT telegram";
        QTest::newRow("607") << 607 << 536 << "Send telegram";
    }

    void menuCommandsOpenTheirDialogs() {
        QFETCH(int, command);
        QFETCH(int, resource);
        QFETCH(QString, caption);
        CSendDialogs dialogs(m_sim->Link(), m_messages, m_saved, nullptr);
        // Counts each time a dialog opens or closes.
        QSignalSpy changed(&dialogs, &CSendDialogs::OpenChanged);
        // A command is enabled only while its dialog is closed and both flag arguments are true.
        QVERIFY(dialogs.IsCommandEnabled(command, true, true));
        QVERIFY(dialogs.OpenCommand(command));
        const auto which = *sending::CSendMenuRule::DialogFor(command);
        CReceivingDlg* dialog = dialogs.Dialog(which);
        QCOMPARE(dialog->ResourceId(), resource);
        QCOMPARE(dialog->windowTitle(), caption);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialogs.IsOpen(which));
        // Opening registers the dialog with the module object as its receiving dialog.
        QVERIFY(m_sim->Link().IsReceivingDlgActive());
        QVERIFY(!dialogs.IsCommandEnabled(command, true, true));
        QCOMPARE(changed.count(), 1);

        // Closing unregisters it, enables the command again and fires OpenChanged a second time.
        QVERIFY(dialog->CloseDialog());
        QVERIFY(!m_sim->Link().IsReceivingDlgActive());
        QVERIFY(dialogs.IsCommandEnabled(command, true, true));
        QVERIFY(!dialogs.IsCommandEnabled(command, false, true));
        QVERIFY(!dialogs.IsCommandEnabled(command, true, false));
        QCOMPARE(changed.count(), 2);

        // Reused: a second opening shows the same object again.
        QVERIFY(dialogs.OpenCommand(command));
        QCOMPARE(dialogs.Dialog(which), dialog);
        dialogs.CloseAll();
        QVERIFY(!dialogs.IsOpen(which));
    }

    // 604 maps to no dialog, so nothing opens and the command stays disabled.
    void otherNumbersOpenNothing() {
        CSendDialogs dialogs(m_sim->Link(), m_messages, m_saved, nullptr);
        QVERIFY(!dialogs.OpenCommand(604));
        QVERIFY(!dialogs.IsCommandEnabled(604, true, true));
        QVERIFY(!m_sim->Link().IsReceivingDlgActive());
    }

    // Only the pushbutton dialog is opened, so the contact sensor dialog never gets the answer and
    // keeps BaseId 0.
    void onlyOpenDialogsGetTheAnswers() {
        CSendDialogs dialogs(m_sim->Link(), m_messages, m_saved, nullptr);
        dialogs.Open(ESendDialog::Pushbutton);
        // Data bytes 00 00 12 34 become base ID 0x1234, shown in field 29 as 1234.
        m_sim->Link().PassRcvTelegramToDlg(AnswerTelegram(0x98, {0x00, 0x00, 0x12, 0x34}));
        QVERIFY(m_sim->PumpUntil([&] { return dialogs.Pushbutton()->BaseId() == 0x1234u; }));
        QCOMPARE(dialogs.ContactSensor()->BaseId(), 0u);
        QCOMPARE(Ctl<CHexEntryField>(dialogs.Pushbutton(), 29)->text(), QStringLiteral("1234"));
    }

    void enterKeepsTheDialogOpenEscapeClosesIt() {
        CDlgSendTCT dialog(m_sim->Link(), m_messages);
        dialog.Open();
        // Neither Return in an entry field nor Enter on the dialog sends a frame or closes it.
        // Only Escape closes.
        QTest::keyClick(Ctl<CHexEntryField>(&dialog, 457), Qt::Key_Return);
        QTest::keyClick(&dialog, Qt::Key_Enter);
        QVERIFY(dialog.IsOpen());
        QVERIFY(m_sim->Sim().receivedFrames().empty());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.IsOpen());
        QVERIFY(!m_sim->Link().IsReceivingDlgActive());
    }

    void anAnswerPostedAfterClosingIsDropped() {
        DlgSend_Kbx62 dialog(m_sim->Link(), m_messages);
        dialog.Open();
        // The answer is posted as a heap pointer in the LPARAM, and the dialog is closed before
        // the event loop delivers it.
        auto* copy = new TelegramStructure::BasicTelegram(AnswerTelegram(0x98, {1, 2, 3, 4}));
        dialog.PostMessage(UM_COMMAND_ANSWER, 0, reinterpret_cast<LPARAM>(copy));
        dialog.CloseDialog();
        // Delivers the queued message, which the closed dialog ignores, so BaseId stays 0.
        QCoreApplication::processEvents();
        QCOMPARE(dialog.BaseId(), 0u);
    }

    void aDialogOutlivingTheModuleObjectGoesQuietly() {
        auto dialog = std::make_unique<DlgSend_Kbx62>(m_sim->Link(), m_messages);
        dialog->Open();
        QVERIFY(m_sim->Link().IsReceivingDlgActive());
        m_sim.reset(); // deletes the module object, as the view does at the program's end
        QVERIFY(ModulCom::pPointer == nullptr);
        // The sanitizers report any touch of the deleted object by the dialog's end.
        dialog.reset();
        // The dialog's end raised no message and did not create a new module object.
        QVERIFY(m_messages.Messages().empty());
        QVERIFY2(ModulCom::pPointer == nullptr, "the dialog made a new module object");
    }
};

int RunSendDialogsTest(int argc, char** argv) {
    SendDialogsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SendDialogsTest.moc"
