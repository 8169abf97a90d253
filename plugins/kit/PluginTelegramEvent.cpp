/*
 * Carries a copy of a telegram through Qt's event queue. Post copies the telegram onto the heap,
 * wraps it in an event of the single registered type and queues it; the receiver then moves it out
 * with TakeTelegram.
 */
#include "plugins/kit/PluginTelegramEvent.h"

#include "plugins/kit/CorvanePlugin.h"

#include <QCoreApplication>
#include <QObject>

using TelegramStructure::BasicTelegram;

QEvent::Type CPluginTelegramEvent::EventType() {
    // The function-local static registers the type only once, even on a first call from several
    // threads.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool CPluginTelegramEvent::Post(QObject* window, const BasicTelegram& telegram) {
    if (!window)
        return false;
    QCoreApplication::postEvent(
        window, new CPluginTelegramEvent(std::make_unique<BasicTelegram>(telegram)));
    return true;
}

CPluginTelegramEvent::CPluginTelegramEvent(std::unique_ptr<BasicTelegram> telegram)
    : QEvent(EventType()), m_telegram(std::move(telegram)) {}

CPluginTelegramEvent::~CPluginTelegramEvent() = default;

UINT CPluginTelegramEvent::Message() const {
    return UM_PLUGIN_TELEGRAM;
}

std::unique_ptr<BasicTelegram> CPluginTelegramEvent::TakeTelegram() {
    return std::move(m_telegram);
}
