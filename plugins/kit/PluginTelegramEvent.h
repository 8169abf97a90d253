#pragma once

#include "plugins/kit/pluginkit_export.h"

#include "linkwell/BasicTelegram.h"
#include "linkwell/Types.h"

#include <QEvent>

#include <memory>

class QObject;

// The telegram a plug-in posts to its own window from TelReceived (message
// UM_PLUGIN_TELEGRAM, wParam 0): the event owns a heap copy of the telegram. The window takes
// it with TakeTelegram and so owns it; an event that is never handled (its window was deleted
// while the event was queued) deletes the copy itself.
//
// The class lives in the plug-in kit, which the program keeps loaded: an event still queued
// when a plug-in is unloaded is deleted without calling into the unloaded library.
//
// Threads: made and posted on any thread, handled on the window's thread.
class PLUGINKIT_EXPORT CPluginTelegramEvent : public QEvent {
public:
    // The event type of every plug-in telegram event, registered on first use.
    static QEvent::Type EventType();

    // Posts a copy of `telegram` to `window`; false (nothing posted) without a window.
    static bool Post(QObject* window, const TelegramStructure::BasicTelegram& telegram);

    explicit CPluginTelegramEvent(std::unique_ptr<TelegramStructure::BasicTelegram> telegram);
    CPluginTelegramEvent(const CPluginTelegramEvent&) = delete;
    CPluginTelegramEvent& operator=(const CPluginTelegramEvent&) = delete;
    ~CPluginTelegramEvent() override;

    // UM_PLUGIN_TELEGRAM.
    UINT Message() const;
    WPARAM WParam() const { return 0; }
    // The telegram copy, once; null when it was taken already.
    std::unique_ptr<TelegramStructure::BasicTelegram> TakeTelegram();

private:
    std::unique_ptr<TelegramStructure::BasicTelegram> m_telegram;
};
