/*
 * Wraps a window message as a queued Qt event and hands its heap payload to whichever Take call
 * comes first. The destructor takes whatever is still held, so an event that is never handled
 * frees its telegram or text.
 */
#include "monitor/ui/NotifyEvent.h"

using TelegramStructure::BasicTelegram;

QEvent::Type CNotifyEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// A zero lParam is stored as EPayload::None, so no Take function ever wraps a null pointer.
CNotifyEvent::CNotifyEvent(UINT message, WPARAM wParam, LPARAM lParam, EPayload payload)
    : QEvent(EventType()), m_message(message), m_wParam(wParam), m_lParam(lParam),
      m_payload(lParam != 0 ? payload : EPayload::None) {}

CNotifyEvent::~CNotifyEvent() {
    TakeTelegram();
    TakeText();
}

std::unique_ptr<BasicTelegram> CNotifyEvent::TakeTelegram() {
    if (m_payload != EPayload::Telegram)
        return nullptr;
    // Cleared before the pointer is handed out, so a second call or the destructor gets null
    // instead of deleting the object twice.
    m_payload = EPayload::None;
    return std::unique_ptr<BasicTelegram>(reinterpret_cast<BasicTelegram*>(m_lParam));
}

std::unique_ptr<std::string> CNotifyEvent::TakeText() {
    if (m_payload != EPayload::Text)
        return nullptr;
    m_payload = EPayload::None;
    return std::unique_ptr<std::string>(reinterpret_cast<std::string*>(m_lParam));
}
