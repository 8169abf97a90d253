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
constexpr const char* kNumberTip =
    "How many  telegrams should be automatically sent.\nIf the number is 0, there will be sent "
    "unlimited amount of telegrams till the loop button is not disabled.";
constexpr const char* kTimeTip = "The range is : 100 ms - 4 294 967 295 ms.";

} // namespace

DlgSend_Kbx62::DlgSend_Kbx62(ModulCom& link, CMessageService& messages, QWidget* parent)
    : CReceivingDlg(kResourceId, link, messages, parent) {
    setWindowTitle(tr("KBX6x (RPS telegram)"));
    auto* grid = new QGridLayout(this);
    CDialogLayout layout(this, grid);

    m_senderId = layout.Hex(29, tr("ID (hex):"), sending::ENumberBase::Hexadecimal, 8);
    m_senderId->SetValue(BaseId());
    m_a0 = layout.Check(245, tr("AO"));
    m_b0 = layout.Check(246, tr("BO"));
    m_a1 = layout.Check(249, tr("AI"));
    m_b1 = layout.Check(250, tr("BI"));
    m_unassigned = layout.Check(389, tr("I want to simulate unassigned messagewith release"));
    m_push = layout.Button(258, tr("Push"));
    m_push->setCheckable(true);
    m_timeBeforePush = layout.Number(254, tr("Time before push [ms]:"), 1000);
    m_timeBeforeRelease = layout.Number(63, tr("Time before release [ms]:"), 1000);
    m_number = layout.Number(383, tr("Number of telegrams  to be sent (0 = unlimited):"), 0);
    m_loopBox = layout.Check(256, tr("&Loop"));
    m_idRange = layout.Button(450, tr("ID range"));
    m_close = layout.Button(2, tr("&Close"));

    auto* tips = new CDialogToolTips(kToolTipDelayMs, this);
    tips->Add(m_number, tr(kNumberTip));
    tips->Add(m_timeBeforePush, tr(kTimeTip));
    tips->Add(m_timeBeforeRelease, tr(kTimeTip));

    // The handler sends for the new state, whether a click or the accessible toggle action
    // changed it; SendState() sets the state without this signal.
    connect(m_push, &QPushButton::toggled, this, [this](bool pushed) { SendState(pushed); });
    connect(m_loopBox, &QCheckBox::toggled, this, &DlgSend_Kbx62::OnLoopToggled);
    connect(m_idRange, &QPushButton::clicked, this, &DlgSend_Kbx62::RequestBaseId);
    connect(m_close, &QPushButton::clicked, this, &DlgSend_Kbx62::reject);
}

void DlgSend_Kbx62::ClickPush() {
    m_push->click();
}

void DlgSend_Kbx62::SendState(bool pushed) {
    {
        const QSignalBlocker blocker(m_push);
        m_push->setChecked(pushed);
    }
    sending::SPushbuttonInput input;
    input.senderId = m_senderId->Value();
    input.a0 = m_a0->isChecked();
    input.b0 = m_b0->isChecked();
    input.a1 = m_a1->isChecked();
    input.b1 = m_b1->isChecked();
    input.unassignedRelease = m_unassigned->isChecked();
    input.pushed = pushed;
    CPushbuttonTelegram::Build(input, m_telegram);
    m_push->setText(tr(CPushbuttonTelegram::PushCaption(pushed)));
    if (!Link().SendTelegram(&m_telegram, 1))
        Messages().ShowBox(sending::kCaptionModulSerial, sending::kFailedToSend,
                           EMessageIcon::Warning);
}

void DlgSend_Kbx62::SetLoopFieldsEnabled(bool enabled) {
    m_timeBeforePush->setEnabled(enabled);
    m_timeBeforeRelease->setEnabled(enabled);
    m_number->setEnabled(enabled);
    m_senderId->setEnabled(enabled);
    m_push->setEnabled(enabled);
}

void DlgSend_Kbx62::StopLoop() {
    Timers().Stop(CPushbuttonLoop::kTimerPush);
    Timers().Stop(CPushbuttonLoop::kTimerRelease);
    m_loop.Stop();
    {
        const QSignalBlocker blocker(m_loopBox);
        m_loopBox->setChecked(false);
    }
    SetLoopFieldsEnabled(true);
}

void DlgSend_Kbx62::OnLoopToggled(bool checked) {
    if (!checked) {
        StopLoop();
        return;
    }
    const DWORD beforePush = m_timeBeforePush->Value();
    const DWORD beforeRelease = m_timeBeforeRelease->Value();
    if (!CPushbuttonLoop::Accepts(beforePush, beforeRelease)) {
        Messages().ShowBox("", sending::kPushbuttonLoopRefused);
        StopLoop();
        return;
    }
    const auto timer =
        m_loop.Start(m_push->isChecked(), beforePush, beforeRelease, m_number->Value());
    SetLoopFieldsEnabled(false);
    Timers().Start(timer.id, timer.intervalMs);
}

void DlgSend_Kbx62::OnTimer(UINT id) {
    if (id != CPushbuttonLoop::kTimerPush && id != CPushbuttonLoop::kTimerRelease)
        return;
    Timers().Stop(id);
    const CPushbuttonLoop::SStep step = m_loop.Tick(id);
    if (step.stop) {
        StopLoop();
        return;
    }
    if (m_loop.Counted())
        m_number->SetValue(static_cast<DWORD>(m_loop.Remaining()));
    SendState(step.press);
    Timers().Start(step.next.id, step.next.intervalMs);
}

void DlgSend_Kbx62::OnClosing() {
    StopLoop();
}

void DlgSend_Kbx62::OnBaseIdReported(DWORD baseId) {
    m_senderId->SetValue(baseId);
}
