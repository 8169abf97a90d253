/*
 * Checks that CQtNotifyTarget turns PostMessage calls into CNotifyEvent objects, which the Qt
 * event loop later delivers to the receiver's customEvent. It also checks that each owned payload
 * is handed out or deleted exactly once. CReceiver records each event together with the thread it
 * ran on. CCountedTelegram tracks live heap copies in g_liveCopies, and the tests expect that
 * count back at zero. The payload kind registered for a message decides whether lParam is read as
 * a telegram, a string or a plain number.
 */
#include "monitor/WindowMessages.h"
#include "monitor/ui/NotifyEvent.h"
#include "monitor/ui/QtNotifyTarget.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using TelegramStructure::BasicTelegram;

namespace {

// Counts live telegram copies, so that the tests see every posted copy deleted exactly once.
std::atomic<int> g_liveCopies{0};

// Raises g_liveCopies on construction and lowers it on destruction, so a copy that is never
// deleted leaves the counter above zero.
class CCountedTelegram : public BasicTelegram {
public:
    CCountedTelegram() { ++g_liveCopies; }
    ~CCountedTelegram() override { --g_liveCopies; }
};

struct SReceived {
    UINT message;
    WPARAM wParam;
    DWORD id; // of the telegram, 0 without
    std::string text;
    // The thread that ran customEvent; it is compared with the test thread to show that events are
    // queued, not run on the poster's thread.
    Qt::HANDLE thread;
};

class CReceiver : public QObject {
public:
    std::vector<SReceived> received;

protected:
    // Taking the telegram and text moves ownership here, so the telegram is deleted when the local
    // pointer leaves scope; only its id and a copy of the text are kept.
    void customEvent(QEvent* event) override {
        if (event->type() != CNotifyEvent::EventType())
            return;
        auto* notify = static_cast<CNotifyEvent*>(event);
        SReceived entry{notify->Message(), notify->WParam(), 0, {}, QThread::currentThreadId()};
        if (auto telegram = notify->TakeTelegram())
            entry.id = telegram->m_id;
        if (auto text = notify->TakeText())
            entry.text = *text;
        received.push_back(entry);
    }
};

// Builds a counted telegram with the given id and packs it into lParam, the form the target
// expects for telegram payloads.
LPARAM NewTelegram(DWORD id) {
    auto* telegram = new CCountedTelegram;
    telegram->m_id = id;
    // Deleted through BasicTelegram*, which has a virtual destructor.
    return reinterpret_cast<LPARAM>(static_cast<BasicTelegram*>(telegram));
}

} // namespace

class NotifyTargetTest : public QObject {
    Q_OBJECT

private slots:
    void init() { g_liveCopies = 0; }

    // Three threads each post 200 buffered notices while the test thread posts one telegram; all
    // 601 must arrive on the test thread, 200 per sender, with the telegram freed.
    void messagesFromOtherThreadsArriveQueuedOnTheReceiversThread() {
        CReceiver receiver;
        CQtNotifyTarget target(&receiver);
        constexpr int perThread = 200;
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t)
            threads.emplace_back([&target, t] {
                for (int i = 0; i < perThread; ++i)
                    target.PostMessage(UM_TELEGRAM_BUFFERED, static_cast<WPARAM>(t), 0);
            });
        target.PostMessage(UM_TELEGRAM_SENT, 0, NewTelegram(0x1234));
        for (auto& thread : threads)
            thread.join();
        // Posted, never handled inline.
        QVERIFY(receiver.received.empty());

        // QTRY spins the event loop until 3 * 200 + 1 = 601 events are in, or 10 s pass.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.received.size(), std::size_t{3 * perThread + 1}, 10000);
        std::vector<int> perSender(3, 0);
        for (const SReceived& entry : receiver.received) {
            QCOMPARE(entry.thread, QThread::currentThreadId());
            // wParam holds the sender index 0 to 2, used to index perSender.
            if (entry.message == UM_TELEGRAM_BUFFERED)
                ++perSender[entry.wParam];
            else
                QCOMPARE(entry.id, DWORD{0x1234});
        }
        QCOMPARE(perSender, std::vector<int>(3, perThread));
        QCOMPARE(g_liveCopies.load(), 0);
    }

    void eachMessageOfOneThreadKeepsItsOrder() {
        CReceiver receiver;
        CQtNotifyTarget target(&receiver);
        std::thread sender([&target] {
            for (WPARAM i = 0; i < 100; ++i)
                target.PostMessage(UM_RECEIVE_ERROR, i, 0);
        });
        sender.join();
        QTRY_COMPARE_WITH_TIMEOUT(receiver.received.size(), std::size_t{100}, 10000);
        for (std::size_t i = 0; i < receiver.received.size(); ++i)
            QCOMPARE(receiver.received[i].wParam, WPARAM{i});
    }

    // lParam of UM_UPDATE_NOTICE is a heap std::string, which the receiver gets back through
    // TakeText.
    void theUpdateNoticeCarriesItsText() {
        CReceiver receiver;
        CQtNotifyTarget target(&receiver);
        target.PostMessage(UM_UPDATE_NOTICE, 0,
                           reinterpret_cast<LPARAM>(new std::string("New update available")));
        QTRY_COMPARE_WITH_TIMEOUT(receiver.received.size(), std::size_t{1}, 5000);
        QCOMPARE(receiver.received[0].text, std::string("New update available"));
    }

    void copiesAreDeletedWhenNobodyTakesThem() {
        {
            CReceiver receiver;
            CQtNotifyTarget target(&receiver);
            target.PostMessage(UM_TELEGRAM_SENT, 0, NewTelegram(1));
            target.PostMessage(UM_COMMAND_ANSWER, 0, NewTelegram(2));
            // Both copies are alive while their events wait in the queue.
            QCOMPARE(g_liveCopies.load(), 2);
            // The receiver goes with both events still queued.
        }
        // Target and receiver are gone with both events undelivered, yet the count is back to
        // zero.
        QCOMPARE(g_liveCopies.load(), 0);

        CReceiver receiver;
        CQtNotifyTarget target(&receiver);
        // Once detached, PostMessage deletes the telegram at once, as the zero count shows before
        // any processEvents, and delivers nothing.
        target.Detach();
        target.PostMessage(UM_TELEGRAM_RECEIVED, 0, NewTelegram(3));
        QCOMPARE(g_liveCopies.load(), 0);
        QCoreApplication::processEvents();
        QVERIFY(receiver.received.empty());
    }

    // A take of the wrong payload kind, or a second take of the same kind, gives an empty result.
    void anEventHandsItsCopyOutOnlyOnce() {
        CNotifyEvent event(UM_TELEGRAM_SENT, 0, NewTelegram(7), CNotifyEvent::EPayload::Telegram);
        QVERIFY(!event.TakeText());
        auto first = event.TakeTelegram();
        QVERIFY(first);
        QCOMPARE(first->m_id, DWORD{7});
        QVERIFY(!event.TakeTelegram());
        first.reset();
        QCOMPARE(g_liveCopies.load(), 0);
    }

    void messagesWithoutPayloadOwnNothing() {
        CReceiver receiver;
        CQtNotifyTarget target(&receiver);
        QCOMPARE(target.PayloadOf(UM_TOGGLE_LINK), CNotifyEvent::EPayload::None);
        // A plain number in lParam is passed through untouched.
        target.PostMessage(UM_TOGGLE_LINK, 0, 0x1234);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.received.size(), std::size_t{1}, 5000);
        QCOMPARE(receiver.received[0].message, UM_TOGGLE_LINK);

        // A plug-in's own message gets a payload of its own.
        target.SetPayload(0x8001, CNotifyEvent::EPayload::Telegram);
        target.PostMessage(0x8001, 0, NewTelegram(9));
        QTRY_COMPARE_WITH_TIMEOUT(receiver.received.size(), std::size_t{2}, 5000);
        QCOMPARE(receiver.received[1].id, DWORD{9});
        QCOMPARE(g_liveCopies.load(), 0);
    }
};

QTEST_GUILESS_MAIN(NotifyTargetTest)
#include "NotifyTargetTest.moc"
