/*
 * Runs a dialog's timed loop. Ticking the box asks the begin hook for start values, and Start arms
 * the count and the dialog timer. Each matching timer tick counts down, reports the count left and
 * sends. Stop undoes all of it and unticks the box under a signal blocker, so the toggle handler
 * is not entered again.
 */
#include "sending/ui/LoopSender.h"

#include "sending/ui/ReceivingDlg.h"

#include <QCheckBox>
#include <QSignalBlocker>

CLoopSender::CLoopSender(CReceivingDlg& dialog, UINT timerId)
    : m_dialog(dialog), m_timerId(timerId) {}

void CLoopSender::Attach(QCheckBox& loopBox, SHooks hooks) {
    m_loopBox = &loopBox;
    m_hooks = std::move(hooks);
    QObject::connect(&loopBox, &QCheckBox::toggled, &loopBox, [this](bool checked) {
        const std::optional<SStart> start =
            checked && m_hooks.begin ? m_hooks.begin() : std::nullopt;
        if (start)
            Start(start->number, start->periodMs);
        else
            Stop();
    });
}

void CLoopSender::Start(std::int64_t number, std::uint32_t periodMs) {
    m_loop.Start(number);
    if (m_hooks.lockFields)
        m_hooks.lockFields(true);
    m_dialog.Timers().Start(m_timerId, periodMs);
}

void CLoopSender::Stop() {
    m_dialog.Timers().Stop(m_timerId);
    m_loop.Stop();
    if (m_loopBox) {
        const QSignalBlocker blocker(m_loopBox);
        m_loopBox->setChecked(false);
    }
    if (m_hooks.lockFields)
        m_hooks.lockFields(false);
}

bool CLoopSender::OnTimer(UINT id) {
    if (id != m_timerId)
        return false;
    if (m_loop.Tick() == sending::CSendLoop::ETick::Stop) {
        Stop();
        return true;
    }
    if (m_loop.Counted() && m_hooks.showRemaining)
        m_hooks.showRemaining(m_loop.Remaining());
    if (m_hooks.send)
        m_hooks.send();
    return true;
}
