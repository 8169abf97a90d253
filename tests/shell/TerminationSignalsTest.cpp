#include "shell/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <csignal>

#include <atomic>
#include <memory>
#include <thread>

namespace {

std::atomic<int> g_previousCalls{0};

extern "C" void CountingHandler(int) {
    g_previousCalls.fetch_add(1);
}

// Installs CountingHandler for both watched signals for the life of the object.
class CCountingHandlers {
public:
    CCountingHandlers() {
        g_previousCalls = 0;
        struct sigaction action {};
        action.sa_handler = &CountingHandler;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < 2; ++i)
            ::sigaction(CTerminationSignals::Signals()[i], &action, &m_saved[i]);
    }
    ~CCountingHandlers() {
        for (std::size_t i = 0; i < 2; ++i)
            ::sigaction(CTerminationSignals::Signals()[i], &m_saved[i], nullptr);
    }

private:
    struct sigaction m_saved[2]{};
};

} // namespace

class TerminationSignalsTest : public QObject {
    Q_OBJECT

private slots:
    void eachSignalReachesTheEventLoop_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }

    void eachSignalReachesTheEventLoop() {
        QFETCH(int, signalNumber);
        CTerminationSignals watcher;
        QVERIFY2(watcher.IsWatching(), watcher.Error().c_str());
        QVERIFY(watcher.Error().empty());
        QSignalSpy received(&watcher, &CTerminationSignals::Received);

        // The handler keeps errno for the code it interrupted.
        errno = EDOM;
        QCOMPARE(::raise(signalNumber), 0);
        QCOMPARE(errno, EDOM);
        // Nothing happens inside the handler; the event loop reports it.
        QCOMPARE(received.count(), 0);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received[0][0].toInt(), signalNumber);
    }

    void signalsOnOtherThreadsAreReportedOnTheWatchersThread() {
        CTerminationSignals watcher;
        QVERIFY(watcher.IsWatching());
        Qt::HANDLE reportedOn = nullptr;
        std::vector<int> reported;
        connect(&watcher, &CTerminationSignals::Received, this, [&](int signalNumber) {
            reportedOn = QThread::currentThreadId();
            reported.push_back(signalNumber);
        });
        std::thread other([] {
            ::raise(SIGINT);
            ::raise(SIGTERM);
            ::raise(SIGINT);
        });
        other.join();
        QTRY_COMPARE(reported.size(), std::size_t{3});
        QCOMPARE(reported, (std::vector<int>{SIGINT, SIGTERM, SIGINT}));
        QCOMPARE(reportedOn, QThread::currentThreadId());
    }

    void aFloodOfSignalsNeitherBlocksNorLosesTheFirst() {
        CTerminationSignals watcher;
        QSignalSpy received(&watcher, &CTerminationSignals::Received);
        // More than a pipe holds: the handler must drop bytes, not block the raising thread.
        constexpr int kFlood = 100000;
        for (int i = 0; i < kFlood; ++i)
            ::raise(SIGTERM);
        QTRY_VERIFY(received.count() > 0);
        QTest::qWait(50);
        QVERIFY(received.count() <= kFlood);
        // Handled and empty again: the next one is reported on its own.
        const qsizetype before = received.count();
        ::raise(SIGINT);
        QTRY_COMPARE(received.count(), before + 1);
        QCOMPARE(received.back()[0].toInt(), SIGINT);
    }

    void aReceiverMayDestroyTheWatcherWhileMoreArePending() {
        auto watcher = std::make_unique<CTerminationSignals>();
        int calls = 0;
        connect(watcher.get(), &CTerminationSignals::Received, this, [&](int) {
            ++calls;
            watcher.reset();
        });
        ::raise(SIGTERM);
        ::raise(SIGINT);
        QTRY_VERIFY(!watcher);
        QCOMPARE(calls, 1);
    }

    void onlyOneWatcherAtATimeAndThePreviousActionsComeBack() {
        CCountingHandlers counting;
        {
            CTerminationSignals first;
            QVERIFY(first.IsWatching());
            CTerminationSignals second;
            QVERIFY(!second.IsWatching());
            QVERIFY(second.Error().find("already") != std::string::npos);
            QSignalSpy received(&first, &CTerminationSignals::Received);
            ::raise(SIGTERM);
            QTRY_COMPARE(received.count(), 1);
            QCOMPARE(g_previousCalls.load(), 0);
        } // the failed second object leaves the first one's handlers alone until the first goes

        ::raise(SIGTERM);
        ::raise(SIGINT);
        QCOMPARE(g_previousCalls.load(), 2);

        // The place is free again.
        CTerminationSignals again;
        QVERIFY(again.IsWatching());
        QSignalSpy received(&again, &CTerminationSignals::Received);
        ::raise(SIGINT);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(g_previousCalls.load(), 2);
    }

    void signalsWhileTheWatcherGoesAreSafe() {
        // Another thread raises without pause while watchers come and go: every signal finds
        // either a watcher's handler or the counting one, and no write hits a closed pipe.
        CCountingHandlers counting;
        std::atomic<bool> stop{false};
        std::thread raiser([&stop] {
            while (!stop.load())
                ::raise(SIGINT);
        });
        for (int round = 0; round < 200; ++round) {
            CTerminationSignals watcher;
            QVERIFY(watcher.IsWatching());
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(g_previousCalls.load() > 0);
        stop = true;
        raiser.join();
    }
};

QTEST_GUILESS_MAIN(TerminationSignalsTest)
#include "TerminationSignalsTest.moc"
