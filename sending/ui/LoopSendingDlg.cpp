/*
 * Builds the shared controls of the looping send dialogs and keeps their loop rules. The Add*
 * calls create the fields on the layout and remember them. Ticking the box runs OnLoopToggled,
 * then BeginLoop, then LoopStart. A refused start, unticking, closing and a counted loop's end all
 * go through StopLoop, which ends the timers, unticks the box silently and unlocks the fields.
 */
#include "sending/ui/LoopSendingDlg.h"

#include "sending/SendLoop.h"
#include "sending/SendingTexts.h"
#include "sending/ui/DialogLayout.h"
#include "sending/ui/NumberField.h"

#include "messagebox/MessageService.h"
#include "plugins/kit/HexEntryField.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>

#include <initializer_list>

using sending::CSendLoop;

CLoopSendingDlg::CLoopSendingDlg(int resourceId, UINT loopTimer, ModulCom& link,
                                 CMessageService& messages, QWidget* parent)
    : CReceivingDlg(resourceId, link, messages, parent) {
    // Only this constructor makes the CLoopSender; without it BeginLoop refuses a start, and
    // EndLoop and OnTimer do nothing unless a subclass overrides them.
    m_timedLoop.emplace(*this, loopTimer);
}

CLoopSendingDlg::CLoopSendingDlg(int resourceId, ModulCom& link, CMessageService& messages,
                                 QWidget* parent)
    : CReceivingDlg(resourceId, link, messages, parent) {}

void CLoopSendingDlg::AddSenderId(CDialogLayout& layout, int id, DWORD initial) {
    m_senderId = layout.Hex(id, tr("ID (hex):"), sending::ENumberBase::Hexadecimal, 8);
    m_senderId->SetValue(initial);
}

CNumberField* CLoopSendingDlg::AddCountField(CDialogLayout& layout, int id, const QString& label) {
    m_count = layout.Number(id, label, 0);
    return m_count;
}

void CLoopSendingDlg::AddSensorDelay(CDialogLayout& layout, int minutesId, int millisecondsId) {
    layout.Caption(tr("Delay  (100ms -30mins)"));
    m_minutes = layout.Number(minutesId, tr("Minutes (0-30):"), 0);
    m_milliseconds = layout.Number(millisecondsId, tr("Millisecs (0-59999):"), 1000);
}

void CLoopSendingDlg::AddLoopButtons(CDialogLayout& layout, int loopId, int idRangeId) {
    m_loopBox = layout.Check(loopId, tr("&Loop"));
    QPushButton* idRange = layout.Button(idRangeId, tr("ID range"));
    QPushButton* close = layout.Button(2, tr("&Close"));
    connect(m_loopBox, &QCheckBox::toggled, this, &CLoopSendingDlg::OnLoopToggled);
    connect(idRange, &QPushButton::clicked, this, &CLoopSendingDlg::RequestBaseId);
    connect(close, &QPushButton::clicked, this, &CLoopSendingDlg::reject);
    // The sender gets no box, no begin hook and no lockFields: this class follows the box through
    // OnLoopToggled and calls LockLoopFields itself, so the sender's Stop leaves the box to
    // StopLoop.
    if (m_timedLoop)
        m_timedLoop->SetHooks({nullptr, [this](std::int64_t left) { ShowRemaining(left); },
                               [this] { SendLoopTelegram(); }, nullptr});
}

std::optional<CLoopSender::SStart> CLoopSendingDlg::SensorLoopStart() {
    const std::int64_t period =
        CSendLoop::SensorPeriod(m_minutes->Value(), m_milliseconds->Value());
    // A period that SensorPeriodAccepted rejects shows the refusal and returns nothing, so
    // BeginLoop fails and OnLoopToggled unticks the box again.
    if (!CSendLoop::SensorPeriodAccepted(period)) {
        Messages().ShowBox("", sending::kSensorLoopRefused);
        return std::nullopt;
    }
    return CLoopSender::SStart{m_count->Value(), static_cast<std::uint32_t>(period)};
}

void CLoopSendingDlg::EnableOwnLoopFields(bool enabled) {
    // Only fields that were added are non-null; a dialog that never called AddSensorDelay, for
    // example, leaves the minutes and milliseconds pointers null, and they are skipped.
    for (QWidget* field :
         std::initializer_list<QWidget*>{m_senderId, m_minutes, m_milliseconds, m_count}) {
        if (field)
            field->setEnabled(enabled);
    }
}

void CLoopSendingDlg::ShowRemaining(std::int64_t remaining) {
    m_count->SetValue(static_cast<DWORD>(remaining));
}

void CLoopSendingDlg::OnLoopToggled(bool checked) {
    if (checked && BeginLoop()) {
        LockLoopFields(true);
        return;
    }
    // Reached both on unticking and on a refused start; StopLoop's silent untick keeps this
    // handler from running a second time.
    StopLoop();
}

void CLoopSendingDlg::StopLoop() {
    EndLoop();
    {
        const QSignalBlocker blocker(m_loopBox);
        m_loopBox->setChecked(false);
    }
    LockLoopFields(false);
}

bool CLoopSendingDlg::BeginLoop() {
    const std::optional<CLoopSender::SStart> start = LoopStart();
    if (!start || !m_timedLoop)
        return false;
    m_timedLoop->Start(start->number, start->periodMs);
    return true;
}

void CLoopSendingDlg::EndLoop() {
    if (m_timedLoop)
        m_timedLoop->Stop();
}

void CLoopSendingDlg::OnTimer(UINT id) {
    // A counted loop that ran out has stopped its timer: the box and the fields follow.
    if (m_timedLoop && m_timedLoop->OnTimer(id) && !m_timedLoop->Running())
        StopLoop();
}

void CLoopSendingDlg::OnClosing() {
    // Closing runs StopLoop even when no loop is running, so the next Open finds the box unticked
    // and the fields unlocked.
    StopLoop();
}

void CLoopSendingDlg::OnBaseIdReported(DWORD baseId) {
    m_senderId->SetValue(baseId);
}
