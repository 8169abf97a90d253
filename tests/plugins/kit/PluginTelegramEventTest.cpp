#include "plugins/kit/PluginTelegramEvent.h"
#include "plugins/kit/CorvanePlugin.h"

#include <QObject>
#include <QTest>

#include <memory>
#include <vector>

using TelegramStructure::BasicTelegram;

namespace {

// A plug-in's window as far as the event goes: keeps the telegrams it is sent.
class CTelegramWindow : public QObject {
public:
    std::vector<std::unique_ptr<BasicTelegram>> telegrams;
    std::vector<UINT> messages;

protected:
    bool event(QEvent* event) override {
        if (event->type() != CPluginTelegramEvent::EventType())
            return QObject::event(event);
        auto* posted = static_cast<CPluginTelegramEvent*>(event);
        messages.push_back(posted->Message());
        telegrams.push_back(posted->TakeTelegram());
        return true;
    }
};

} // namespace

class PluginTelegramEventTest : public QObject {
    Q_OBJECT

private slots:
    void theWindowGetsItsOwnCopyLater() {
        CTelegramWindow window;
        BasicTelegram telegram;
        telegram.m_id = 0x00ABCDEF;
        telegram.m_org = 0x07;
        QVERIFY(CPluginTelegramEvent::Post(&window, telegram));
        telegram.m_id = 0;                 // the copy was taken when posting
        QVERIFY(window.telegrams.empty()); // posted, not sent: TelReceived returns at once

        QCoreApplication::sendPostedEvents(&window);
        QCOMPARE(window.telegrams.size(), std::size_t{1});
        QVERIFY(window.telegrams[0]);
        QCOMPARE(window.telegrams[0]->m_id, DWORD{0x00ABCDEF});
        QCOMPARE(window.telegrams[0]->m_org, BYTE{0x07});
        QCOMPARE(window.messages[0], UINT{UM_PLUGIN_TELEGRAM});
        QCOMPARE(UM_PLUGIN_TELEGRAM, UINT{0x8001});
    }

    void withoutAWindowNothingIsPosted() {
        QVERIFY(!CPluginTelegramEvent::Post(nullptr, BasicTelegram()));
    }

    void anEventNeverHandledFreesItsCopy() {
        // The leak checker of the test build reports a copy that is not freed.
        auto window = std::make_unique<CTelegramWindow>();
        QVERIFY(CPluginTelegramEvent::Post(window.get(), BasicTelegram()));
        QVERIFY(CPluginTelegramEvent::Post(window.get(), BasicTelegram()));
        window.reset();
        QCoreApplication::sendPostedEvents();

        CPluginTelegramEvent taken(std::make_unique<BasicTelegram>());
        QVERIFY(taken.TakeTelegram());
        QVERIFY(!taken.TakeTelegram());
    }
};

QTEST_MAIN(PluginTelegramEventTest)
#include "PluginTelegramEventTest.moc"
