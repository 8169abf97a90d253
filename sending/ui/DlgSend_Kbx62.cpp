/*
 * Simulates a pushbutton transmitter. SendState reads the sender ID and check boxes into
 * SPushbuttonInput, has CPushbuttonTelegram build the RPS telegram into m_telegram, and sends it.
 * BeginLoop checks the two wait times and starts the first timer chosen by CPushbuttonLoop. Each
 * OnTimer stops the timer that fired, asks the loop for the next step, sends a press or release
 * and starts the next timer, until the step says stop.
 */
#include "sending/ui/DlgSend_Kbx62.h"

#include "sending/PushbuttonTelegram.h"
#include "sending/SendingTexts.h"
#include "sending/ui/DialogLayout.h"
#include "sending/ui/DialogToolTips.h"
#include "sending/ui/NumberField.h"

#include "messagebox/MessageService.h"
#include "modulcom/ModulCom.h"
#include "plugins/kit/HexEntryField.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSignalBlocker>

using sending::CPushbuttonLoop;
using sending::CPushbuttonTelegram;

namespace {

constexpr int kToolTipDelayMs = 50;
constexpr const char* kTimeTip = "The range is : 100 ms - 4 294 967 295 ms.";

} // namespace

DlgSend_Kbx62::DlgSend_Kbx62(ModulCom& link, CMessageService& messages, QWidget* parent)
    : CLoopSendingDlg(kResourceId, link, messages, parent) {
    setWindowTitle(tr("KBX6x (RPS telegram)"));
    auto* grid = new QGridLayout(this);
    CDialogLayout layout(this, grid);

    // The sender ID field, control 29, starts with the module's base ID.
    AddSenderId(layout, 29, BaseId());
    m_a0 = layout.Check(245, tr("AO"));
    m_b0 = layout.Check(246, tr("BO"));
    m_a1 = layout.Check(249, tr("AI"));
    m_b1 = layout.Check(250, tr("BI"));
    m_unassigned = layout.Check(389, tr("I want to simulate unassigned messagewith release"));
    m_push = layout.Button(258, tr("Push"));
    // Making the button checkable lets its checked state hold the current pushed state.
    m_push->setCheckable(true);
    m_timeBeforePush = layout.Number(254, tr("Time before push [ms]:"), 1000);
    m_timeBeforeRelease = layout.Number(63, tr("Time before release [ms]:"), 1000);
    AddCountField(layout, 383);
    AddLoopButtons(layout, 256, 450);

    auto* tips = new CDialogToolTips(kToolTipDelayMs, this);
    tips->Add(&CountField(), tr(kNumberTip));
    tips->Add(m_timeBeforePush, tr(kTimeTip));
    tips->Add(m_timeBeforeRelease, tr(kTimeTip));

    // The handler sends for the new state, whether a click or the accessible toggle action
    // changed it; SendState() sets the state without this signal.
    connect(m_push, &QPushButton::toggled, this, [this](bool pushed) { SendState(pushed); });
}

void DlgSend_Kbx62::ClickPush() {
    // click() toggles the checked state, and the toggled signal then calls SendState with the new
    // state.
    m_push->click();
}

void DlgSend_Kbx62::SendState(bool pushed) {
    {
        // The loop also calls SendState. Setting the state under the blocker emits no toggled
        // signal, so the connected handler does not send a second time.
        const QSignalBlocker blocker(m_push);
        m_push->setChecked(pushed);
    }
    sending::SPushbuttonInput input;
    input.senderId = SenderId().Value();
    input.a0 = m_a0->isChecked();
    input.b0 = m_b0->isChecked();
    input.a1 = m_a1->isChecked();
    input.b1 = m_b1->isChecked();
    input.unassignedRelease = m_unassigned->isChecked();
    input.pushed = pushed;
    CPushbuttonTelegram::Build(input, m_telegram);
    // The caption shows the next action for the state just sent.
    m_push->setText(tr(CPushbuttonTelegram::PushCaption(pushed)));
    if (!Link().SendTelegram(&m_telegram, 1))
        Messages().ShowBox(sending::kCaptionModulSerial, sending::kFailedToSend,
                           EMessageIcon::Warning);
}

void DlgSend_Kbx62::LockLoopFields(bool locked) {
    const bool enabled = !locked;
    m_timeBeforePush->setEnabled(enabled);
    m_timeBeforeRelease->setEnabled(enabled);
    EnableOwnLoopFields(enabled);
    m_push->setEnabled(enabled);
}

// Either wait timer may be pending, so both are stopped.
void DlgSend_Kbx62::EndLoop() {
    Timers().Stop(CPushbuttonLoop::kTimerPush);
    Timers().Stop(CPushbuttonLoop::kTimerRelease);
    m_loop.Stop();
}

bool DlgSend_Kbx62::BeginLoop() {
    const DWORD beforePush = m_timeBeforePush->Value();
    const DWORD beforeRelease = m_timeBeforeRelease->Value();
    if (!CPushbuttonLoop::Accepts(beforePush, beforeRelease)) {
        Messages().ShowBox("", sending::kPushbuttonLoopRefused);
        return false;
    }
    // The loop starts from the button's current state, with the count field as its number.
    const auto timer =
        m_loop.Start(m_push->isChecked(), beforePush, beforeRelease, CountField().Value());
    Timers().Start(timer.id, timer.intervalMs);
    return true;
}

void DlgSend_Kbx62::OnTimer(UINT id) {
    if (id != CPushbuttonLoop::kTimerPush && id != CPushbuttonLoop::kTimerRelease)
        return;
    // Timers repeat until stopped. Stopping the fired one makes each wait fire once, and the next
    // wait is started only after the send, possibly on the other timer.
    Timers().Stop(id);
    const CPushbuttonLoop::SStep step = m_loop.Tick(id);
    // A stop step ends the loop through StopLoop without sending.
    if (step.stop) {
        StopLoop();
        return;
    }
    // The remaining count is shown only when the loop is counted.
    if (m_loop.Counted())
        ShowRemaining(m_loop.Remaining());
    SendState(step.press);
    Timers().Start(step.next.id, step.next.intervalMs);
}
