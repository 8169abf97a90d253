#pragma once

#include "monitor/ui/NotifyEvent.h"

#include "linkwell/NotifyTarget.h"

#include <QObject>

#include <map>
#include <mutex>

// Delivers the messages that the library and the program post to a window as CNotifyEvents
// to a QObject, queued for the receiver's thread (never handled inline).
//
// Ownership: messages listed with SetPayload carry an object in lParam that the posted
// event owns from the moment PostMessage is called. The messages of WindowMessages.h that
// carry objects (UM_TELEGRAM_SENT, UM_COMMAND_ANSWER, UM_TELEGRAM_RECEIVED: a telegram;
// UM_UPDATE_NOTICE: a text) are listed from the start.
//
// Threads: PostMessage may be called from any thread at any time; SetPayload and Detach
// too. After Detach (or destruction) posted messages are dropped and their objects deleted.
// The receiver must call Detach (or destroy the target) before the receiver is destroyed;
// events already queued are then deleted by Qt together with their objects.
class CQtNotifyTarget : public CNotifyTarget {
public:
    explicit CQtNotifyTarget(QObject* receiver);
    CQtNotifyTarget(const CQtNotifyTarget&) = delete;
    CQtNotifyTarget& operator=(const CQtNotifyTarget&) = delete;
    ~CQtNotifyTarget() override;

    // Declares what lParam of `message` points to.
    void SetPayload(UINT message, CNotifyEvent::EPayload payload);
    CNotifyEvent::EPayload PayloadOf(UINT message) const;

    void PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Stops delivering; later messages are dropped (their objects deleted).
    void Detach();

private:
    mutable std::mutex m_lock;
    QObject* m_receiver;
    std::map<UINT, CNotifyEvent::EPayload> m_payloads;
};
