// The four device simulation dialogs against the module simulator: the radio frames they
// send, byte by byte, their loops driven by hand-fired timers, and the base ID they take
// over from the module.

#include "DialogTestUtil.h"
#include "SimLink.h"

#include "sending/PushbuttonLoop.h"
#include "sending/SendingTexts.h"
#include "sending/ui/DialogToolTips.h"
#include "sending/ui/DlgSend_Kbx62.h"
#include "sending/ui/DlgSend_SNV71_4BS.h"
#include "sending/ui/DlgSend_SNV85_1BS.h"
#include "sending/ui/DlgSend_WHG40.h"
#include "sending/ui/NumberField.h"

#include "messagebox/testing/ScriptedMessageService.h"
#include "modulcom/ModulCom.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <algorithm>

using namespace sendingtest;
using sending::CPushbuttonLoop;

namespace {

// The sender ID the tests type into the dialogs' ID fields as "180a3f0" or "180A3F0". Frames sent
// with it carry 0x0180A3F0 in their ID bytes, while tests that leave the field untouched expect ID
// 0 instead.
constexpr DWORD kId = 0x0180A3F0;

} // namespace

// Each slot gets a fresh link from init and loses it in cleanup. The simulator's frame record and
// the collected messages therefore only hold what the current slot caused, so Frames(n) counts
// from the slot's first send.
class SimulationDialogsTest : public QObject {
    Q_OBJECT

private:
    // Recreated for every slot with base ID 0x12345678, the value idRangeFillsEverySenderIdField
    // expects the module to report back.
    std::unique_ptr<CSimLink> m_sim;
    // Collects every message box a dialog raises instead of showing it. Answers can be queued
    // ahead, and the record is cleared in init and by ExpectOnlyMessage.
    CScriptedMessageService m_messages;

    // Builds a dialog of type D on the link's module object and the scripted message service, then
    // opens it so it is registered for answers before the slot touches it. The caller owns the
    // returned dialog, which as a slot local goes away before cleanup resets m_sim.
    template <class D> std::unique_ptr<D> OpenDialog() {
        auto dialog = std::make_unique<D>(m_sim->Link(), m_messages);
        dialog->Open();
        return dialog;
    }

    // Asserts that exactly one message was raised, with the given text and an empty caption, then
    // clears the record so later checks in the same slot start from zero. On failure the QCOMPARE
    // macros return from this helper only, but QTest still marks the slot failed.
    void ExpectOnlyMessage(const char* text) {
        QCOMPARE(m_messages.Messages().size(), size_t{1});
        QCOMPARE(m_messages.Messages()[0].message.text, std::string(text));
        QCOMPARE(m_messages.Messages()[0].message.caption, std::string());
        m_messages.Reset();
    }

private slots:
    // Runs before every slot: a new simulator whose module reports base ID 0x12345678, connected
    // with the log window as receiver. A failed connect aborts the slot and shows the reason from
    // error.
    void init() {
        m_messages.Reset();
        m_sim = std::make_unique<CSimLink>(0x12345678);
        std::string error;
        QVERIFY2(m_sim->Connect(error), error.c_str());
    }

    // Drops the link after each slot, so the next init starts with a new simulator and an empty
    // frame record.
    void cleanup() { m_sim.reset(); }

    // Columns are the four button boxes in the order AO, BO, AI, BI, the unassigned box (ID 389),
    // then the data and status bytes expected for the press frame and for the release frame. For
    // example, "AO" presses with 0x30/0x30 and releases with 0x20/0x30, but with 389 ticked the
    // release becomes 0x00/0x20, as with no box ticked.
    void pushbuttonTable_data() {
        QTest::addColumn<QList<bool>>("buttons"); // AO, BO, AI, BI
        QTest::addColumn<bool>("unassigned");
        QTest::addColumn<int>("push");
        QTest::addColumn<int>("pushStatus");
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("releaseStatus");
        QTest::newRow("none") << QList<bool>{false, false, false, false} << false << 0x10 << 0x20
                              << 0x00 << 0x20;
        QTest::newRow("AO") << QList<bool>{true, false, false, false} << false << 0x30 << 0x30
                            << 0x20 << 0x30;
        QTest::newRow("BI") << QList<bool>{false, false, false, true} << false << 0x50 << 0x30
                            << 0x40 << 0x30;
        QTest::newRow("AO and BI")
            << QList<bool>{true, false, false, true} << false << 0x35 << 0x30 << 0x25 << 0x30;
        QTest::newRow("three") << QList<bool>{true, true, true, false} << false << 0x70 << 0x20
                               << 0x60 << 0x20;
        QTest::newRow("AO unassigned release")
            << QList<bool>{true, false, false, false} << true << 0x30 << 0x30 << 0x00 << 0x20;
        QTest::newRow("three unassigned release")
            << QList<bool>{true, true, true, false} << true << 0x70 << 0x20 << 0x00 << 0x20;
    }

    // Types the ID, sets the boxes and clicks the push button twice (Push, then Release, then Push
    // again). It then compares the two recorded org 0x05 frames with the row's bytes; both sends
    // are logged as kind 3 and no message appears.
    void pushbuttonTable() {
        QFETCH(QList<bool>, buttons);
        QFETCH(bool, unassigned);
        QFETCH(int, push);
        QFETCH(int, pushStatus);
        QFETCH(int, release);
        QFETCH(int, releaseStatus);
        auto dialog = OpenDialog<DlgSend_Kbx62>();
        TypeInto(Ctl<CHexEntryField>(dialog.get(), 29), QStringLiteral("180a3f0"));
        // Control IDs of the AO, BO, AI and BI boxes, matched by index to the buttons column.
        const int ids[] = {245, 246, 249, 250};
        for (int i = 0; i < 4; ++i)
            Ctl<QCheckBox>(dialog.get(), ids[i])->setChecked(buttons[i]);
        Ctl<QCheckBox>(dialog.get(), 389)->setChecked(unassigned);
        auto* pushButton = Ctl<QPushButton>(dialog.get(), 258);
        QCOMPARE(pushButton->text(), QStringLiteral("Push"));

        pushButton->click();
        QVERIFY(pushButton->isChecked());
        QCOMPARE(pushButton->text(), QStringLiteral("Release"));
        pushButton->click();
        QVERIFY(!pushButton->isChecked());
        QCOMPARE(pushButton->text(), QStringLiteral("Push"));

        // Frames(2) waits up to 10 s for two recorded frames and returns all of them, so an extra
        // frame already recorded would fail the size check.
        const auto frames = m_sim->Frames(2);
        QCOMPARE(frames.size(), size_t{2});
        QCOMPARE(frames[0],
                 RadioFrame(0x05, {static_cast<BYTE>(push)}, kId, static_cast<BYTE>(pushStatus)));
        QCOMPARE(frames[1], RadioFrame(0x05, {static_cast<BYTE>(release)}, kId,
                                       static_cast<BYTE>(releaseStatus)));
        QCOMPARE(m_sim->LogWindow().LoggedKinds(), (std::vector<int>{3, 3}));
        QVERIFY(m_messages.Messages().empty());
    }

    // Runs a counted loop with AO ticked: 500 ms before push (field 254), 1000 ms before release
    // (field 63), count 4 (field 383). While it runs, the push button and the ID field are
    // disabled, and each hand-fired Tick stands for one elapsed interval.
    void pushbuttonLoopPressesAndReleasesByTurns() {
        auto dialog = OpenDialog<DlgSend_Kbx62>();
        CManualDialogTimers* timers = ManualTimers(dialog.get());
        Ctl<QCheckBox>(dialog.get(), 245)->setChecked(true);
        TypeInto(Ctl<CNumberField>(dialog.get(), 254), QStringLiteral("500"));
        TypeInto(Ctl<CNumberField>(dialog.get(), 63), QStringLiteral("1000"));
        TypeInto(Ctl<CNumberField>(dialog.get(), 383), QStringLiteral("4"));
        auto* loop = Ctl<QCheckBox>(dialog.get(), 256);
        loop->click();
        QVERIFY(loop->isChecked());
        QVERIFY(!Ctl<QPushButton>(dialog.get(), 258)->isEnabled());
        QVERIFY(!Ctl<CHexEntryField>(dialog.get(), 29)->isEnabled());

        // Press after "Time before push", release after "Time before release", by turns.
        UINT next = CPushbuttonLoop::kTimerPush;
        // Trace: step 0 fires the push timer (500) and the button is checked; step 1 fires the
        // release timer (1000) and it is unchecked; steps 2 and 3 repeat this. Exactly one timer
        // runs at any moment, and the two alternate.
        for (int step = 0; step < 4; ++step) {
            const bool press = step % 2 == 0;
            QCOMPARE(next, press ? CPushbuttonLoop::kTimerPush : CPushbuttonLoop::kTimerRelease);
            QCOMPARE(timers->Interval(next), press ? 500u : 1000u);
            QCOMPARE(timers->RunningCount(), size_t{1});
            QVERIFY(timers->Tick(next));
            QCOMPARE(Ctl<QPushButton>(dialog.get(), 258)->isChecked(), press);
            next = press ? CPushbuttonLoop::kTimerRelease : CPushbuttonLoop::kTimerPush;
        }
        // Four sends used up the count of 4 and the field has counted down to "0". The loop itself
        // ends only on the following tick.
        QCOMPARE(Ctl<CNumberField>(dialog.get(), 383)->text(), QStringLiteral("0"));
        QVERIFY(timers->Tick(next)); // the loop box clears itself at the next tick
        QVERIFY(!loop->isChecked());
        QCOMPARE(timers->RunningCount(), size_t{0});
        QVERIFY(Ctl<QPushButton>(dialog.get(), 258)->isEnabled());

        // No ID was typed, so all four frames carry ID 0. Presses send 0x30 and releases 0x20,
        // both with status 0x30, matching the "AO" row of the table.
        const auto frames = m_sim->Frames(4);
        QCOMPARE(frames.size(), size_t{4});
        for (size_t i = 0; i < frames.size(); ++i)
            QCOMPARE(frames[i], RadioFrame(0x05, {BYTE(i % 2 == 0 ? 0x30 : 0x20)}, 0, 0x30));
    }

    // A "Time before release" of 99 ms falls under the 100 ms lower bound. Ticking the loop box is
    // undone, no timer starts and the refusal is the only message.
    void pushbuttonLoopTimesBelow100AreRefused() {
        auto dialog = OpenDialog<DlgSend_Kbx62>();
        CManualDialogTimers* timers = ManualTimers(dialog.get());
        TypeInto(Ctl<CNumberField>(dialog.get(), 63), QStringLiteral("99"));
        auto* loop = Ctl<QCheckBox>(dialog.get(), 256);
        loop->click();
        QVERIFY(!loop->isChecked());
        QCOMPARE(timers->RunningCount(), size_t{0});
        ExpectOnlyMessage(sending::kPushbuttonLoopRefused);
    }

    // Checks the count field's tooltip text, its HTML width and its display duration, the range
    // text on field 254, and a wake-up delay of 50 ms from the field's style. The double space in
    // "How many  telegrams" is matched as it stands.
    void pushbuttonToolTips() {
        auto dialog = OpenDialog<DlgSend_Kbx62>();
        auto* number = Ctl<CNumberField>(dialog.get(), 383);
        QVERIFY(number->toolTip().contains(QStringLiteral("How many  telegrams")));
        QCOMPARE(number->toolTipDuration(), CDialogToolTips::kDurationMs);
        QVERIFY(number->toolTip().contains(QStringLiteral("width=\"300\"")));
        QVERIFY(Ctl<CNumberField>(dialog.get(), 254)
                    ->toolTip()
                    .contains(QStringLiteral("The range is : 100 ms - 4 294 967 295 ms.")));
        QCOMPARE(number->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, number), 50);
    }

    // With the port closed, each loop tick still tries to send. Two ticks give two warnings with
    // the serial caption, and the loop box stays ticked, so a failed send does not end the loop.
    void failedSendIsReportedAndTheLoopGoesOn() {
        auto dialog = OpenDialog<DlgSend_SNV85_1BS>();
        CManualDialogTimers* timers = ManualTimers(dialog.get());
        m_sim->Disconnect();
        Ctl<QCheckBox>(dialog.get(), 144)->click();
        QVERIFY(timers->Tick(DlgSend_SNV85_1BS::kLoopTimer));
        QVERIFY(timers->Tick(DlgSend_SNV85_1BS::kLoopTimer));
        QVERIFY(Ctl<QCheckBox>(dialog.get(), 144)->isChecked());
        QCOMPARE(m_messages.Messages().size(), size_t{2});
        for (const auto& record : m_messages.Messages()) {
            QCOMPARE(record.message.text, std::string(sending::kFailedToSend));
            QCOMPARE(record.message.caption, std::string(sending::kCaptionModulSerial));
            QVERIFY(record.message.icon == EMessageIcon::Warning);
        }
    }

    // Slider 226, spin box 228 and hex field 234 mirror each other, and so do 222, 224 and 236:
    // 255 shows "ff" and 128 shows "80". Check box 43 shows its state as "0" or "1". The org 0x07
    // frame then carries 0xFF, 0x80, 0x00, 0x09 with ID kId and status 0x00.
    void analogSensorSendsChannelsAndModuleCode() {
        auto dialog = OpenDialog<DlgSend_SNV71_4BS>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("SNV 7x (4BS telegram)"));
        TypeInto(Ctl<CHexEntryField>(dialog.get(), 18), QStringLiteral("180A3F0"));
        Ctl<QSlider>(dialog.get(), 226)->setValue(255);
        QCOMPARE(Ctl<QSpinBox>(dialog.get(), 228)->value(), 255);
        QCOMPARE(Ctl<CHexEntryField>(dialog.get(), 234)->text(), QStringLiteral("ff"));
        Ctl<QSpinBox>(dialog.get(), 224)->setValue(128);
        QCOMPARE(Ctl<QSlider>(dialog.get(), 222)->value(), 128);
        QCOMPARE(Ctl<CHexEntryField>(dialog.get(), 236)->text(), QStringLiteral("80"));
        auto* bit3 = Ctl<QCheckBox>(dialog.get(), 43);
        QCOMPARE(bit3->text(), QStringLiteral("0"));
        bit3->click();
        QCOMPARE(bit3->text(), QStringLiteral("1"));
        Ctl<QCheckBox>(dialog.get(), 375)->click();
        Ctl<QPushButton>(dialog.get(), 326)->click();
        QCOMPARE(m_sim->Frames(1).at(0), RadioFrame(0x07, {0xFF, 0x80, 0x00, 0x09}, kId, 0x00));
    }

    // The period is minutes × 60000 + milliseconds. "30 min 0 ms" is 1 800 000 ms and accepted,
    // while one more millisecond (1 800 001) is refused. A total of 0 ms is refused; 1 ms is
    // accepted but runs at the 10 ms floor.
    void sensorLoopDelayLimits_data() {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("milliseconds");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0 min 0 ms") << "0"
                                    << "0" << false;
        QTest::newRow("30 min 0 ms") << "30"
                                     << "0" << true;
        QTest::newRow("30 min 1 ms") << "30"
                                     << "1" << false;
        QTest::newRow("0 min 1 ms") << "0"
                                    << "1" << true;
    }

    // On acceptance the timer runs, the send button is disabled and no message appears. On refusal
    // the box stays clear, no timer runs and the sensor refusal is the only message.
    void sensorLoopDelayLimits() {
        QFETCH(QString, minutes);
        QFETCH(QString, milliseconds);
        QFETCH(bool, accepted);
        auto dialog = OpenDialog<DlgSend_SNV71_4BS>();
        CManualDialogTimers* timers = ManualTimers(dialog.get());
        TypeInto(Ctl<CNumberField>(dialog.get(), 220), minutes);
        TypeInto(Ctl<CNumberField>(dialog.get(), 215), milliseconds);
        auto* loop = Ctl<QCheckBox>(dialog.get(), 216);
        loop->click();
        QCOMPARE(loop->isChecked(), accepted);
        QCOMPARE(timers->IsRunning(DlgSend_SNV71_4BS::kLoopTimer), accepted);
        if (accepted) {
            // A period below the timers' 10 ms floor is accepted and runs at the floor.
            QCOMPARE(timers->Interval(DlgSend_SNV71_4BS::kLoopTimer),
                     std::max(10u, minutes.toUInt() * 60000 + milliseconds.toUInt()));
            QVERIFY(!Ctl<QPushButton>(dialog.get(), 326)->isEnabled());
            QVERIFY(m_messages.Messages().empty());
        } else {
            ExpectOnlyMessage(sending::kSensorLoopRefused);
        }
    }

    // Spin box 231 set to 7 ends up in the third data byte, and count field 387 holds 2. Two ticks
    // send; the third finds the count spent, clears the box and re-enables the send button. No ID
    // was typed, so the frames carry ID 0.
    void analogSensorCountedLoop() {
        auto dialog = OpenDialog<DlgSend_SNV71_4BS>();
        CManualDialogTimers* timers = ManualTimers(dialog.get());
        Ctl<QSpinBox>(dialog.get(), 231)->setValue(7);
        TypeInto(Ctl<CNumberField>(dialog.get(), 387), QStringLiteral("2"));
        auto* loop = Ctl<QCheckBox>(dialog.get(), 216);
        loop->click();
        for (int tick = 0; tick < 3; ++tick)
            QVERIFY(timers->Tick(DlgSend_SNV71_4BS::kLoopTimer));
        QVERIFY(!loop->isChecked());
        QVERIFY(Ctl<QPushButton>(dialog.get(), 326)->isEnabled());
        const auto frames = m_sim->Frames(2);
        QCOMPARE(frames.size(), size_t{2});
        for (const Frame& frame : frames)
            QCOMPARE(frame, RadioFrame(0x07, {0x00, 0x00, 0x07, 0x00}, 0, 0x00));
    }

    // Expected data byte and contact box caption per state: closed 0x09, opened 0x08, closed with
    // box 81 ticked 0x01. The contact box starts unticked and reads "Closed".
    void contactSensorStates_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("learn");
        QTest::addColumn<int>("data");
        QTest::addColumn<QString>("caption");
        QTest::newRow("closed") << false << false << 0x09 << "Closed";
        QTest::newRow("open") << true << false << 0x08 << "Opened";
        QTest::newRow("closed, teach-in") << false << true << 0x01 << "Closed";
    }

    void contactSensorStates() {
        QFETCH(bool, open);
        QFETCH(bool, learn);
        QFETCH(int, data);
        QFETCH(QString, caption);
        auto dialog = OpenDialog<DlgSend_SNV85_1BS>();
        TypeInto(Ctl<CHexEntryField>(dialog.get(), 24), QStringLiteral("180a3f0"));
        auto* contact = Ctl<QCheckBox>(dialog.get(), 83);
        if (open)
            contact->click();
        QCOMPARE(contact->text(), caption);
        if (learn)
            Ctl<QCheckBox>(dialog.get(), 81)->click();
        Ctl<QPushButton>(dialog.get(), 327)->click();
        QCOMPARE(m_sim->Frames(1).at(0), RadioFrame(0x06, {static_cast<BYTE>(data)}, kId, 0x00));
    }

    // The dialog opens with ID "10036a", data "c" and radio 495 checked. Clicking 497 both shows
    // "e" and sends at once, with no send button involved: 0xE0, ID 0x0010036A, status 0x20. The
    // wake-up delay of 30 ms is read from the style with no widget argument.
    void windowHandlePositionClick() {
        auto dialog = OpenDialog<DlgSend_WHG40>();
        auto* data = Ctl<CHexEntryField>(dialog.get(), 496);
        QCOMPARE(Ctl<CHexEntryField>(dialog.get(), 402)->text(), QStringLiteral("10036a"));
        QCOMPARE(data->text(), QStringLiteral("c"));
        QVERIFY(Ctl<QRadioButton>(dialog.get(), 495)->isChecked());
        Ctl<QRadioButton>(dialog.get(), 497)->click();
        QCOMPARE(data->text(), QStringLiteral("e"));
        QVERIFY(Ctl<QRadioButton>(dialog.get(), 497)->isChecked());
        QVERIFY(!Ctl<QRadioButton>(dialog.get(), 495)->isChecked());
        QCOMPARE(m_sim->Frames(1).at(0), RadioFrame(0x05, {0xE0}, 0x0010036A, 0x20));
        QVERIFY(Ctl<QLineEdit>(dialog.get(), 400)->toolTip().contains(QStringLiteral("girff")));
        QCOMPARE(Ctl<QLineEdit>(dialog.get(), 400)
                     ->style()
                     ->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, nullptr),
                 30);
    }

    // The push button and the handle positions answer the accessible toggle action as they
    // answer a click; clicking the position shown sends it again.
    void toggledThroughTheAccessibilityInterfaceTheDialogsSend() {
        // The accessible toggle yields the same two frames as two clicks. No button box is ticked,
        // so press and release send 0x10 and 0x00 with status 0x20, as in the table's "none" row.
        auto pushbutton = OpenDialog<DlgSend_Kbx62>();
        TypeInto(Ctl<CHexEntryField>(pushbutton.get(), 29), QStringLiteral("180a3f0"));
        auto* push = Ctl<QPushButton>(pushbutton.get(), 258);
        QVERIFY(ToggleAccessibly(push));
        QVERIFY(push->isChecked());
        QCOMPARE(push->text(), QStringLiteral("Release"));
        QVERIFY(ToggleAccessibly(push));
        QVERIFY(!push->isChecked());
        QCOMPARE(push->text(), QStringLiteral("Push"));
        auto frames = m_sim->Frames(2);
        QCOMPARE(frames.size(), size_t{2});
        QCOMPARE(frames[0], RadioFrame(0x05, {0x10}, kId, 0x20));
        QCOMPARE(frames[1], RadioFrame(0x05, {0x00}, kId, 0x20));

        // The second dialog sends on the same link, so its frames follow the first dialog's two at
        // indices 2 and 3. Toggling 497 accessibly sends 0xE0, and clicking the already checked
        // button sends the identical frame again.
        auto handle = OpenDialog<DlgSend_WHG40>();
        auto* deg270 = Ctl<QRadioButton>(handle.get(), 497);
        QVERIFY(ToggleAccessibly(deg270));
        QVERIFY(deg270->isChecked());
        QVERIFY(!Ctl<QRadioButton>(handle.get(), 495)->isChecked());
        QCOMPARE(Ctl<CHexEntryField>(handle.get(), 496)->text(), QStringLiteral("e"));
        deg270->click();
        frames = m_sim->Frames(4);
        QCOMPARE(frames.size(), size_t{4});
        QCOMPARE(frames[2], RadioFrame(0x05, {0xE0}, 0x0010036A, 0x20));
        QCOMPARE(frames[3], frames[2]);
        QVERIFY(m_messages.Messages().empty());
    }

    // A five-angle sequence with repeat count 3 in field 401. The loop runs every 300 ms by
    // default and makes the sequence field read-only. Three ticks send 0xD0, 0xC0 and 0xE0; the
    // fourth finds the count spent, ends the loop, unlocks the field and leaves "e" shown.
    void windowHandleSequenceRepeatCountsPositions() {
        auto dialog = OpenDialog<DlgSend_WHG40>();
        CManualDialogTimers* timers = ManualTimers(dialog.get());
        TypeInto(Ctl<QLineEdit>(dialog.get(), 400), QStringLiteral("0,90,270,90,0"));
        TypeInto(Ctl<CNumberField>(dialog.get(), 401), QStringLiteral("3"));
        auto* loop = Ctl<QCheckBox>(dialog.get(), 403);
        loop->click();
        QVERIFY(loop->isChecked());
        QCOMPARE(timers->Interval(DlgSend_WHG40::kLoopTimer), 300u);
        QVERIFY(Ctl<QLineEdit>(dialog.get(), 400)->isReadOnly());
        for (int tick = 0; tick < 4; ++tick)
            QVERIFY(timers->Tick(DlgSend_WHG40::kLoopTimer));
        QVERIFY(!loop->isChecked());
        QVERIFY(!Ctl<QLineEdit>(dialog.get(), 400)->isReadOnly());
        QCOMPARE(Ctl<CHexEntryField>(dialog.get(), 496)->text(), QStringLiteral("e"));
        const auto frames = m_sim->Frames(3);
        QCOMPARE(frames.size(), size_t{3});
        QCOMPARE(frames[0], RadioFrame(0x05, {0xD0}, 0x0010036A, 0x20));
        QCOMPARE(frames[1], RadioFrame(0x05, {0xC0}, 0x0010036A, 0x20));
        QCOMPARE(frames[2], RadioFrame(0x05, {0xE0}, 0x0010036A, 0x20));
    }

    // While module detection probes the ports, the module object sends nothing: a loop's
    // tick sends nothing and shows no new position, and a direct send is refused.
    void nothingIsSentWhileSendingIsHeld() {
        auto dialog = OpenDialog<DlgSend_WHG40>();
        CManualDialogTimers* timers = ManualTimers(dialog.get());
        TypeInto(Ctl<QLineEdit>(dialog.get(), 400), QStringLiteral("0,90,270"));
        auto* loop = Ctl<QCheckBox>(dialog.get(), 403);
        loop->click();
        QVERIFY(loop->isChecked());

        // While sending is held, a tick is consumed but neither sends nor moves the shown position
        // from "c". A direct SendTelegram returns 0 and raises no message, so the hold is silent.
        m_sim->Link().HoldSending(true);
        QVERIFY(m_sim->Link().IsSendingHeld());
        QVERIFY(timers->Tick(DlgSend_WHG40::kLoopTimer));
        QCOMPARE(Ctl<CHexEntryField>(dialog.get(), 496)->text(), QStringLiteral("c"));
        // Builds a handle telegram for Deg180 with kId outside any dialog, showing that the hold
        // applies to the module object itself and not only to the dialog loops.
        TelegramStructure::RPS_telegram direct;
        QVERIFY(
            sending::CWindowHandleTelegram::Build(sending::EHandlePosition::Deg180, kId, direct));
        QCOMPARE(m_sim->Link().SendTelegram(&direct, 1), 0);
        QVERIFY(m_messages.Messages().empty());

        // Released, the loop goes on where it stood.
        m_sim->Link().HoldSending(false);
        // After release the next tick sends 0xD0, the first position frame, and the loop box is
        // still ticked.
        QVERIFY(timers->Tick(DlgSend_WHG40::kLoopTimer));
        const auto frames = m_sim->Frames(1);
        QCOMPARE(frames.size(), size_t{1});
        QCOMPARE(frames[0], RadioFrame(0x05, {0xD0}, 0x0010036A, 0x20));
        QVERIFY(loop->isChecked());
    }

    // The loop's timer never runs faster than every 10 ms, whatever period was typed; the
    // field keeps the typed value.
    void windowHandleLoopPeriodHasATenMillisecondFloor_data() {
        // The typed period against the expected timer interval: for example "9" runs at 10 and
        // "11" runs at 11.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<uint>("interval");
        QTest::newRow("0 ms") << "0" << 10u;
        QTest::newRow("1 ms") << "1" << 10u;
        QTest::newRow("9 ms") << "9" << 10u;
        QTest::newRow("10 ms") << "10" << 10u;
        QTest::newRow("11 ms") << "11" << 11u;
    }

    // The timer interval is floored at 10 ms, but field 488 keeps the typed text. A second click
    // on the loop box stops the timer.
    void windowHandleLoopPeriodHasATenMillisecondFloor() {
        QFETCH(QString, typed);
        QFETCH(uint, interval);
        auto dialog = OpenDialog<DlgSend_WHG40>();
        CManualDialogTimers* timers = ManualTimers(dialog.get());
        TypeInto(Ctl<CNumberField>(dialog.get(), 488), typed);
        auto* loop = Ctl<QCheckBox>(dialog.get(), 403);
        loop->click();
        QVERIFY(loop->isChecked());
        QCOMPARE(timers->Interval(DlgSend_WHG40::kLoopTimer), interval);
        QCOMPARE(Ctl<CNumberField>(dialog.get(), 488)->text(), typed);
        loop->click();
        QVERIFY(!timers->IsRunning(DlgSend_WHG40::kLoopTimer));
    }

    // "0, 90" is refused for the blank after the comma, "0,45" for an angle the sequence does not
    // accept, and "" with the separate empty-sequence message.
    void windowHandleRefusesBadSequences_data() {
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank after comma")
            << "0, 90" << QString::fromLatin1(sending::kTurnSequenceRefused);
        QTest::newRow("other angle")
            << "0,45" << QString::fromLatin1(sending::kTurnSequenceRefused);
        QTest::newRow("empty") << "" << QString::fromLatin1(sending::kTurnSequenceEmpty);
    }

    // A refused sequence starts no timer, raises only its one message and sends nothing, so the
    // simulator's record stays empty.
    void windowHandleRefusesBadSequences() {
        QFETCH(QString, sequence);
        QFETCH(QString, message);
        auto dialog = OpenDialog<DlgSend_WHG40>();
        CManualDialogTimers* timers = ManualTimers(dialog.get());
        TypeInto(Ctl<QLineEdit>(dialog.get(), 400), sequence);
        auto* loop = Ctl<QCheckBox>(dialog.get(), 403);
        loop->click();
        QVERIFY(!loop->isChecked());
        QCOMPARE(timers->RunningCount(), size_t{0});
        ExpectOnlyMessage(message.toLatin1().constData());
        QVERIFY(m_sim->Sim().receivedFrames().empty());
    }

    // Clicking a position with the port closed raises one message with the handle-specific text
    // and the serial caption.
    void windowHandleFailureNamesThePort() {
        auto dialog = OpenDialog<DlgSend_WHG40>();
        m_sim->Disconnect();
        Ctl<QRadioButton>(dialog.get(), 494)->click();
        QCOMPARE(m_messages.Messages().size(), size_t{1});
        QCOMPARE(m_messages.Messages()[0].message.text, std::string(sending::kFailedToSendHandle));
        QCOMPARE(m_messages.Messages()[0].message.caption,
                 std::string(sending::kCaptionModulSerial));
    }

    // Four dialogs are open at once, and button 451 in the handle dialog sends command 0x58 with
    // nine zero bytes. The module's answer, pumped to every registered dialog, fills each ID field
    // with 12345678, the base ID init gave the simulator. The push-button dialog's BaseId then
    // returns it too.
    void idRangeFillsEverySenderIdField() {
        auto pushbutton = OpenDialog<DlgSend_Kbx62>();
        auto analog = OpenDialog<DlgSend_SNV71_4BS>();
        auto contact = OpenDialog<DlgSend_SNV85_1BS>();
        auto handle = OpenDialog<DlgSend_WHG40>();
        Ctl<QPushButton>(handle.get(), 451)->click();
        QCOMPARE(m_sim->Frames(1).at(0), CommandFrame(0x58, std::vector<BYTE>(9, 0)));
        QVERIFY(m_sim->PumpUntil([&] {
            return Ctl<CHexEntryField>(pushbutton.get(), 29)->text() == QStringLiteral("12345678");
        }));
        QCOMPARE(Ctl<CHexEntryField>(analog.get(), 18)->text(), QStringLiteral("12345678"));
        QCOMPARE(Ctl<CHexEntryField>(contact.get(), 24)->text(), QStringLiteral("12345678"));
        QCOMPARE(Ctl<CHexEntryField>(handle.get(), 402)->text(), QStringLiteral("12345678"));
        QCOMPARE(pushbutton->BaseId(), 0x12345678u);

        // The next press goes out with the module's ID.
        Ctl<QPushButton>(pushbutton.get(), 258)->click();
        QCOMPARE(m_sim->Frames(2).at(1), RadioFrame(0x05, {0x10}, 0x12345678, 0x20));
    }

    // Button 2 closes the dialog. Closing stops the loop timer, unticks the box and hides the
    // window, and afterwards the link reports no active receiving dialog.
    void closingStopsTheLoopAndUnregisters() {
        auto dialog = OpenDialog<DlgSend_SNV85_1BS>();
        CManualDialogTimers* timers = ManualTimers(dialog.get());
        Ctl<QCheckBox>(dialog.get(), 144)->click();
        QVERIFY(timers->IsRunning(DlgSend_SNV85_1BS::kLoopTimer));
        Ctl<QPushButton>(dialog.get(), 2)->click();
        QVERIFY(!dialog->IsOpen());
        QVERIFY(!dialog->isVisible());
        QVERIFY(!timers->IsRunning(DlgSend_SNV85_1BS::kLoopTimer));
        QVERIFY(!Ctl<QCheckBox>(dialog.get(), 144)->isChecked());
        QVERIFY(!m_sim->Link().IsReceivingDlgActive());
    }

    // The loop rules are the same in all four dialogs: closing the window while a loop runs
    // stops its timer, unticks the box and frees the fields it locked.
    void closingEndsTheLoopInEveryDialog_data() {
        // Columns are the dialog to open (0 to 3, picked in the switch below), its loop box ID,
        // the timer running right after the loop starts, and the field the running loop locks. For
        // the push-button dialog that timer is the push timer, which fires first.
        QTest::addColumn<int>("dialog");
        QTest::addColumn<int>("loopBox");
        QTest::addColumn<UINT>("timer");
        QTest::addColumn<int>("lockedField");
        QTest::newRow("KBX6x") << 0 << 256 << CPushbuttonLoop::kTimerPush << 29;
        QTest::newRow("SNV 7x") << 1 << 216 << DlgSend_SNV71_4BS::kLoopTimer << 387;
        QTest::newRow("SNV 85") << 2 << 144 << DlgSend_SNV85_1BS::kLoopTimer << 485;
        QTest::newRow("WHG40") << 3 << 403 << DlgSend_WHG40::kLoopTimer << 400;
    }

    void closingEndsTheLoopInEveryDialog() {
        QFETCH(int, dialog);
        QFETCH(int, loopBox);
        QFETCH(UINT, timer);
        QFETCH(int, lockedField);
        // Held as CReceivingDlg so that one code path serves all four dialog types, each
        // converting to it.
        std::unique_ptr<CReceivingDlg> opened;
        switch (dialog) {
        case 0:
            opened = OpenDialog<DlgSend_Kbx62>();
            break;
        case 1:
            opened = OpenDialog<DlgSend_SNV71_4BS>();
            break;
        case 2:
            opened = OpenDialog<DlgSend_SNV85_1BS>();
            break;
        default:
            opened = OpenDialog<DlgSend_WHG40>();
            break;
        }
        CManualDialogTimers* timers = ManualTimers(opened.get());
        auto* field = Ctl<QLineEdit>(opened.get(), lockedField);
        // The dialogs lock their fields in two ways, by disabling them or by making them
        // read-only, so either counts as locked.
        auto locked = [field] { return !field->isEnabled() || field->isReadOnly(); };

        Ctl<QCheckBox>(opened.get(), loopBox)->click();
        QVERIFY(timers->IsRunning(timer));
        QVERIFY(locked());
        // Closes through CloseDialog directly rather than a button click, and expects true.
        QVERIFY(opened->CloseDialog());
        QVERIFY(!timers->IsRunning(timer));
        QVERIFY(!Ctl<QCheckBox>(opened.get(), loopBox)->isChecked());
        QVERIFY(!locked());
        QVERIFY(m_messages.Messages().empty());
    }
};

// Runs every slot of the class with the given command-line arguments and returns QTest's result,
// which is nonzero when any slot failed.
int RunSimulationDialogsTest(int argc, char** argv) {
    SimulationDialogsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SimulationDialogsTest.moc"
