// The command dialog against the module simulator: the frames it sends, byte by byte, and
// the answers it shows.

#include "DialogTestUtil.h"
#include "SimLink.h"

#include "sending/SendingTexts.h"
#include "sending/ui/DlgSendTCT.h"

#include "messagebox/testing/ScriptedMessageService.h"
#include "modulcom/ModulCom.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

using namespace sendingtest;

namespace {

// Nine zero data bytes, the block sent by the commands that carry no value here.
const std::vector<BYTE> kNine(9, 0);

// Pads the leading bytes with zeros up to count bytes, so Data({0x12, 0x34}) gives 12 34 followed
// by seven zeros. A longer list would be cut to count.
std::vector<BYTE> Data(std::initializer_list<BYTE> first, size_t count = 9) {
    std::vector<BYTE> data(first);
    data.resize(count, 0);
    return data;
}

} // namespace

// init opens the dialog on a fresh link for every slot, so each slot starts from the dialog's
// defaults and an empty frame record.
class TctDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CSimLink> m_sim;
    CScriptedMessageService m_messages;
    // Created last in init and dropped first in cleanup, before the link it was built on.
    std::unique_ptr<CDlgSendTCT> m_dialog;

    // Control 499 is the command list and 498 the send button, while Hex reaches any hex entry
    // field by its ID.
    QComboBox* Type() { return Ctl<QComboBox>(m_dialog.get(), 499); }
    CHexEntryField* Hex(int id) { return Ctl<CHexEntryField>(m_dialog.get(), id); }
    void Send() { Ctl<QPushButton>(m_dialog.get(), 498)->click(); }

private slots:
    void init() {
        m_messages.Reset();
        m_sim = std::make_unique<CSimLink>(0x12345678);
        std::string error;
        QVERIFY2(m_sim->Connect(error), error.c_str());
        m_dialog = std::make_unique<CDlgSendTCT>(m_sim->Link(), m_messages);
        m_dialog->Open();
    }

    // Destroys the dialog before the link, so the dialog never outlives the module object it was
    // constructed with.
    void cleanup() {
        m_dialog.reset();
        m_sim.reset();
    }

    // Checks the defaults: 18 commands with WR_BOOTLOADER_START first, period field 457 at "1000",
    // count field 458 at "0" and the loop unticked. Field 492 is disabled for the first command,
    // and the open dialog is registered as the receiving dialog.
    void opensWithTheFirstCommandAndDefaults() {
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Send TCT telegram"));
        QCOMPARE(Type()->count(), 18);
        QCOMPARE(Type()->currentText(), QStringLiteral("WR_BOOTLOADER_START"));
        QCOMPARE(Hex(492)->text(), QStringLiteral("0"));
        QCOMPARE(Hex(501)->text(), QStringLiteral("0"));
        QCOMPARE(Hex(457)->text(), QStringLiteral("1000"));
        QCOMPARE(Hex(458)->text(), QStringLiteral("0"));
        QCOMPARE(Ctl<QComboBox>(m_dialog.get(), 511)->currentText(), QStringLiteral("LOW"));
        QCOMPARE(Ctl<QComboBox>(m_dialog.get(), 459)->currentText(), QStringLiteral("9.6"));
        QCOMPARE(Ctl<QComboBox>(m_dialog.get(), 502)->currentText(), QStringLiteral("0"));
        QVERIFY(!Ctl<QCheckBox>(m_dialog.get(), 436)->isChecked());
        QVERIFY(!Hex(492)->isEnabled());
        QVERIFY(m_sim->Link().IsReceivingDlgActive());
    }

    // SET_IDBASE enables field 492 for input, and "FF800000" goes out as FF 80 00 00 after command
    // byte 0x18, most significant byte first. RD_IDBASE then makes 492 read-only and fills it from
    // the module's answer.
    void setIdBaseSendsTheIdMostSignificantFirstAndIsReadBack() {
        Choose(Type(), QStringLiteral("SET_IDBASE"));
        QVERIFY(Hex(492)->isEnabled());
        QVERIFY(!Hex(492)->isReadOnly());
        TypeInto(Hex(492), QStringLiteral("FF800000"));
        Send();
        auto frames = m_sim->Frames(1);
        QCOMPARE(frames.size(), size_t{1});
        QCOMPARE(frames[0], CommandFrame(0x18, Data({0xFF, 0x80, 0x00, 0x00})));
        // The module records the frame before it carries the command out.
        QVERIFY(m_sim->PumpUntil([&] { return m_sim->Sim().moduleState().baseId == 0xFF800000u; }));

        Choose(Type(), QStringLiteral("RD_IDBASE"));
        QVERIFY(Hex(492)->isReadOnly());
        Send();
        QVERIFY(m_sim->PumpUntil([&] { return Hex(492)->text() == QStringLiteral("FF800000"); }));
        QCOMPARE(m_dialog->BaseId(), 0xFF800000u);
    }

    // Field 501's "1234" goes out as 0x12, 0x34 after command 0x28. The status answer then shows
    // "ON" in field 509, and 501 keeps its value.
    void modemOnSendsTheLow16BitsAndTheStatusIsShown() {
        Choose(Type(), QStringLiteral("MODEM_ON"));
        TypeInto(Hex(501), QStringLiteral("1234"));
        Send();
        QCOMPARE(m_sim->Frames(1).at(0), CommandFrame(0x28, Data({0x12, 0x34})));

        Choose(Type(), QStringLiteral("RD_MODEM_STATUS"));
        Send();
        QVERIFY(m_sim->PumpUntil(
            [&] { return Ctl<QLineEdit>(m_dialog.get(), 509)->text() == QStringLiteral("ON"); }));
        QCOMPARE(Hex(501)->text(), QStringLiteral("1234"));
    }

    // Choosing RD_RX_SENSITIVITY puts the list back to LOW, so only the module's answer can bring
    // back HIGH.
    void sensitivityHighIsSentAndReadBack() {
        Choose(Type(), QStringLiteral("SET_RX_SENSITIVITY"));
        auto* sensitivity = Ctl<QComboBox>(m_dialog.get(), 511);
        QVERIFY(sensitivity->isEnabled());
        Choose(sensitivity, QStringLiteral("HIGH"));
        Send();
        QCOMPARE(m_sim->Frames(1).at(0), CommandFrame(0x08, Data({0x01})));

        Choose(Type(), QStringLiteral("RD_RX_SENSITIVITY"));
        QCOMPARE(sensitivity->currentText(), QStringLiteral("LOW"));
        Send();
        QVERIFY(m_sim->PumpUntil([&] { return sensitivity->currentText() == "HIGH"; }));
    }

    void versionAndSerialSpeedAnswersFillTheirFields() {
        Choose(Type(), QStringLiteral("RD_SYS_SW_VERSION"));
        Send();
        QVERIFY(m_sim->PumpUntil([&] {
            return Ctl<QLineEdit>(m_dialog.get(), 510)->text() == QStringLiteral("2.6.3.0");
        }));

        // The simulator runs at 9600 baud; another answer must move the list.
        auto* speed = Ctl<QComboBox>(m_dialog.get(), 459);
        Choose(Type(), QStringLiteral("RD_SYS_SERIAL_SPEED"));
        QVERIFY(speed->isEnabled());
        // A hand-made answer with org 0x8A and first byte 0x0F goes straight to the dialog and
        // moves the list to 38.4. The simulator's real answer then sets it back to 9.6. The speed
        // request is the second frame recorded, after the version request.
        m_sim->Link().PassRcvTelegramToDlg(AnswerTelegram(0x8A, {0x0F}));
        QVERIFY(m_sim->PumpUntil([&] { return speed->currentText() == QStringLiteral("38.4"); }));
        Send();
        QVERIFY(m_sim->PumpUntil([&] { return speed->currentText() == QStringLiteral("9.6"); }));
        QCOMPARE(m_sim->Frames(2).at(1), CommandFrame(0x49, kNine));
    }

    // WAKE goes out with command byte 0xFF and nine zero bytes.
    void wakeGoesOutWithCommandByteFF() {
        Choose(Type(), QStringLiteral("WAKE"));
        Send();
        QCOMPARE(m_sim->Frames(1).at(0), CommandFrame(0xFF, kNine));
    }

    // Sending WR_BOOTLOADER_START first asks a yes/no question with an empty caption, and answered
    // No it sends nothing. Answered Yes, it sends command 0x00 with eight zero bytes, one fewer
    // than the other commands and 13 bytes in all. RESET then follows as 0x0A.
    void bootloaderStartAsksFirst() {
        m_messages.QueueAnswer(EMessageAnswer::No);
        Send(); // refused: nothing goes out
        QCOMPARE(m_messages.Messages().size(), size_t{1});
        const SMessage& question = m_messages.Messages()[0].message;
        QCOMPARE(question.text, std::string(sending::kBootloaderQuestion));
        QCOMPARE(question.caption, std::string());
        QVERIFY(question.buttons == EMessageButtons::YesNo);

        m_messages.QueueAnswer(EMessageAnswer::Yes);
        Send();
        Choose(Type(), QStringLiteral("RESET"));
        Send();
        const auto frames = m_sim->Frames(2);
        QCOMPARE(frames.size(), size_t{2});
        QCOMPARE(frames[0], CommandFrame(0x00, std::vector<BYTE>(8, 0)));
        QCOMPARE(frames[0].size(), size_t{13});
        QCOMPARE(frames[1], CommandFrame(0x0A, kNine));
    }

    // WR_TEST with value 3 from list 502, a period of 100 ms and a count of 3. Three ticks send
    // three identical 0x30 frames with data 03 and count field 458 down to "0". The box clears
    // only on the fourth tick, which also re-enables the period field and the send button.
    void aCountedLoopSendsItsNumberThenClearsItsBox() {
        CManualDialogTimers* timers = ManualTimers(m_dialog.get());
        Choose(Type(), QStringLiteral("WR_TEST"));
        Choose(Ctl<QComboBox>(m_dialog.get(), 502), QStringLiteral("3"));
        TypeInto(Hex(457), QStringLiteral("100"));
        TypeInto(Hex(458), QStringLiteral("3"));
        auto* loop = Ctl<QCheckBox>(m_dialog.get(), 436);
        loop->click();
        QVERIFY(loop->isChecked());
        QCOMPARE(timers->Interval(CDlgSendTCT::kLoopTimer), 100u);
        QVERIFY(!Hex(457)->isEnabled());
        QVERIFY(!Ctl<QPushButton>(m_dialog.get(), 498)->isEnabled());
        for (int tick = 0; tick < 3; ++tick)
            QVERIFY(timers->Tick(CDlgSendTCT::kLoopTimer));
        QCOMPARE(Hex(458)->text(), QStringLiteral("0"));
        QVERIFY(loop->isChecked());
        QVERIFY(timers->Tick(CDlgSendTCT::kLoopTimer)); // the count ran out
        QVERIFY(!loop->isChecked());
        QVERIFY(!timers->IsRunning(CDlgSendTCT::kLoopTimer));
        QVERIFY(Hex(457)->isEnabled());
        QVERIFY(Ctl<QPushButton>(m_dialog.get(), 498)->isEnabled());

        const auto frames = m_sim->Frames(3);
        QCOMPARE(frames.size(), size_t{3});
        for (const Frame& frame : frames)
            QCOMPARE(frame, CommandFrame(0x30, Data({0x03})));
        QVERIFY(m_messages.Messages().empty());
    }

    // With the count left at 0 the loop does not stop by itself: five ticks give five RESET
    // frames, and only unticking the box stops the timer.
    void anUncountedLoopRunsUntilTheBoxIsCleared() {
        CManualDialogTimers* timers = ManualTimers(m_dialog.get());
        Choose(Type(), QStringLiteral("RESET"));
        auto* loop = Ctl<QCheckBox>(m_dialog.get(), 436);
        loop->click();
        for (int tick = 0; tick < 5; ++tick)
            QVERIFY(timers->Tick(CDlgSendTCT::kLoopTimer));
        loop->click();
        QVERIFY(!timers->IsRunning(CDlgSendTCT::kLoopTimer));
        QCOMPARE(m_sim->Frames(5).size(), size_t{5});
    }

    // A period of 99 ms is refused with one message, the box stays clear and the period field is
    // put back to "1000".
    void aPeriodBelow100IsRefused() {
        CManualDialogTimers* timers = ManualTimers(m_dialog.get());
        TypeInto(Hex(457), QStringLiteral("99"));
        auto* loop = Ctl<QCheckBox>(m_dialog.get(), 436);
        loop->click();
        QVERIFY(!loop->isChecked());
        QCOMPARE(Hex(457)->text(), QStringLiteral("1000"));
        QCOMPARE(timers->RunningCount(), size_t{0});
        QCOMPARE(m_messages.Messages().size(), size_t{1});
        QCOMPARE(m_messages.Messages()[0].message.text, std::string(sending::kLoopPeriodRefused));
    }

    // Three different commands each produce one frame and one log entry of kind 5.
    void everyCommandIsLoggedOnceAsTct() {
        for (const char* name : {"RD_IDBASE", "RESET", "SLEEP"}) {
            Choose(Type(), QString::fromLatin1(name));
            Send();
        }
        QCOMPARE(m_sim->Frames(3).size(), size_t{3});
        QCOMPARE(m_sim->LogWindow().LoggedKinds(), (std::vector<int>{5, 5, 5}));
    }

    // With the port closed, the send failure is reported once with kTelegramCantBeSent and an
    // empty caption.
    void aCommandThatCannotBeSentIsReported() {
        m_sim->Disconnect();
        Choose(Type(), QStringLiteral("RESET"));
        Send();
        QCOMPARE(m_messages.Messages().size(), size_t{1});
        QCOMPARE(m_messages.Messages()[0].message.text, std::string(sending::kTelegramCantBeSent));
        QCOMPARE(m_messages.Messages()[0].message.caption, std::string());
    }
};

// Runs every slot of the class with the given command-line arguments and returns QTest's result,
// which is nonzero when any slot failed.
int RunTctDialogTest(int argc, char** argv) {
    TctDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TctDialogTest.moc"
