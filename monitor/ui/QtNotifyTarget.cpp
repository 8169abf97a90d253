#include "monitor/ui/QtNotifyTarget.h"

#include "monitor/WindowMessages.h"

#include <QCoreApplication>

#include <memory>

using EPayload = CNotifyEvent::EPayload;

CQtNotifyTarget::CQtNotifyTarget(QObject* receiver) : m_receiver(receiver) {
    m_payloads[UM_TELEGRAM_SENT] = EPayload::Telegram;
    m_payloads[UM_COMMAND_ANSWER] = EPayload::Telegram;
    m_payloads[UM_TELEGRAM_RECEIVED] = EPayload::Telegram;
    m_payloads[UM_UPDATE_NOTICE] = EPayload::Text;
}

CQtNotifyTarget::~CQtNotifyTarget() {
    Detach();
}

void CQtNotifyTarget::SetPayload(UINT message, EPayload payload) {
    std::lock_guard lock(m_lock);
    m_payloads[message] = payload;
}

EPayload CQtNotifyTarget::PayloadOf(UINT message) const {
    std::lock_guard lock(m_lock);
    const auto it = m_payloads.find(message);
    return it == m_payloads.end() ? EPayload::None : it->second;
}

void CQtNotifyTarget::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard lock(m_lock);
    const auto it = m_payloads.find(message);
    // The event owns the object from here on, also when it is dropped.
    auto event = std::make_unique<CNotifyEvent>(
        message, wParam, lParam, it == m_payloads.end() ? EPayload::None : it->second);
    if (!m_receiver)
        return;
    // The lock keeps Detach from returning while a post to the receiver is under way.
    QCoreApplication::postEvent(m_receiver, event.release());
}

void CQtNotifyTarget::Detach() {
    std::lock_guard lock(m_lock);
    m_receiver = nullptr;
}
