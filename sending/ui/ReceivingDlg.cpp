/*
 * Base dialog that registers with ModulCom while open, turns posted window messages into queued Qt
 * events and feeds their telegrams to CReceivingState. Open and CloseDialog bracket both the
 * registration and m_open. Timer callbacks, events and the destructor all check m_open, so nothing
 * reaches a closed dialog. For each telegram the state is updated first, then the subclass hook
 * runs, then OnBaseIdReported if a base ID was reported.
 */
#include "sending/ui/ReceivingDlg.h"

#include "sending/SendingTexts.h"
#include "sending/TctCommandTable.h"
#include "sending/ui/QtDialogTimers.h"

#include "messagebox/MessageService.h"
#include "modulcom/ModulCom.h"
#include "monitor/WindowMessages.h"
#include "monitor/ui/NotifyEvent.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>

using TelegramStructure::BasicTelegram;

CReceivingDlg::CReceivingDlg(int resourceId, ModulCom& link, CMessageService& messages,
                             QWidget* parent)
    : QDialog(parent), m_resourceId(resourceId), m_link(link), m_messages(messages) {
    SetTimers(std::make_unique<CQtDialogTimers>());
}

CReceivingDlg::~CReceivingDlg() {
    // At the program's end the module object may be gone before the dialogs; there is
    // nothing left to unregister from then.
    if (m_open && ModulCom::pPointer == &m_link)
        m_link.RemoveReceivingDlg(this);
}

void CReceivingDlg::SetTimers(std::unique_ptr<CDialogTimers> timers) {
    m_timers = std::move(timers);
    m_timers->SetCallback([this](UINT id) {
        // A held module object sends nothing: a loop's tick waits for the next one.
        if (m_open && !m_link.IsSendingHeld())
            OnTimer(id);
    });
}

void CReceivingDlg::Open() {
    if (m_open) {
        // A second Open neither repeats OnOpening nor registers the dialog twice.
        raise();
        activateWindow();
        return;
    }
    OnOpening();
    m_open = true;
    show();
    raise();
    activateWindow();
    m_link.AddReceivingDlg(this);
    emit OpenChanged(true);
}

bool CReceivingDlg::CloseDialog() {
    if (!m_open)
        return true;
    // A refused close returns before OnClosing, so loops keep running and the dialog stays
    // registered.
    if (!ConfirmClose())
        return false;
    OnClosing();
    m_link.RemoveReceivingDlg(this);
    m_open = false;
    hide();
    emit OpenChanged(false);
    return true;
}

void CReceivingDlg::accept() {}

void CReceivingDlg::reject() {
    CloseDialog();
}

void CReceivingDlg::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Only these two messages arrive with a heap telegram that the event takes over; any other
    // message is posted without a payload.
    const bool carriesTelegram = message == UM_COMMAND_ANSWER || message == UM_TELEGRAM_RECEIVED;
    QCoreApplication::postEvent(this,
                                new CNotifyEvent(message, wParam, lParam,
                                                 carriesTelegram ? CNotifyEvent::EPayload::Telegram
                                                                 : CNotifyEvent::EPayload::None));
}

const BasicTelegram& CReceivingDlg::LastTelegram() const {
    return m_state.LastTelegram();
}

DWORD CReceivingDlg::BaseId() const {
    return m_state.BaseId();
}

void CReceivingDlg::RequestBaseId() {
    BasicTelegram telegram;
    sending::CTctCommandTable::Build("RD_IDBASE", {}, telegram);
    if (!m_link.SendTelegram(&telegram, 1))
        m_messages.ShowBox(sending::kCaptionModulSerial, sending::kFailedToSend,
                           EMessageIcon::Warning);
}

bool CReceivingDlg::event(QEvent* event) {
    if (event->type() != CNotifyEvent::EventType())
        return QDialog::event(event);
    auto* notify = static_cast<CNotifyEvent*>(event);
    // Holding the telegram in a unique_ptr frees it on every return below, including a closed
    // dialog or an unhandled message.
    const std::unique_ptr<BasicTelegram> telegram = notify->TakeTelegram();
    if (!telegram || !m_open)
        return true;
    if (notify->Message() == UM_COMMAND_ANSWER) {
        m_state.OnCommandAnswer(*telegram);
        OnCommandAnswer();
    } else if (notify->Message() == UM_TELEGRAM_RECEIVED) {
        m_state.OnTelegramReceived(*telegram);
        OnTelegramReceived();
    } else {
        return true;
    }
    if (m_state.BaseIdReported())
        OnBaseIdReported(m_state.BaseId());
    return true;
}

void CReceivingDlg::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CReceivingDlg::closeEvent(QCloseEvent* event) {
    // When ConfirmClose refuses, the close event is ignored and the window stays shown.
    if (CloseDialog())
        event->accept();
    else
        event->ignore();
}
