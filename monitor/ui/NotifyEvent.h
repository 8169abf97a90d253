#pragma once

#include "linkwell/BasicTelegram.h"
#include "linkwell/Types.h"

#include <QEvent>

#include <memory>
#include <string>

// A window message (message number, wParam, lParam) delivered as a Qt event. When the
// message carries an object, lParam points to a heap copy that this event owns: the
// receiver takes it with TakeTelegram or TakeText, and an event that is never handled
// (its receiver was destroyed with the event still queued) deletes the copy itself.
class CNotifyEvent : public QEvent {
public:
    // What lParam points to.
    enum class EPayload {
        None,     // a plain number, nothing owned
        Telegram, // a TelegramStructure::BasicTelegram allocated with new
        Text,     // a std::string allocated with new
    };

    // The event type shared by all notify events, registered on first use.
    static QEvent::Type EventType();

    // Takes ownership of lParam's object according to `payload`.
    CNotifyEvent(UINT message, WPARAM wParam, LPARAM lParam, EPayload payload);
    CNotifyEvent(const CNotifyEvent&) = delete;
    CNotifyEvent& operator=(const CNotifyEvent&) = delete;
    ~CNotifyEvent() override;

    UINT Message() const { return m_message; }
    WPARAM WParam() const { return m_wParam; }
    // The raw value; for owned payloads use the Take functions.
    LPARAM LParam() const { return m_lParam; }
    EPayload Payload() const { return m_payload; }

    // The telegram copy, once; null when the event carries none or it was taken.
    std::unique_ptr<TelegramStructure::BasicTelegram> TakeTelegram();
    // The text copy, once; null when the event carries none or it was taken.
    std::unique_ptr<std::string> TakeText();

private:
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
    EPayload m_payload;
};
