/*
 * Both waits hold a CInputSwallower for their whole run and spin the user-interface event loop in
 * slices of SLICE_MS. Each slice handles pending events for up to that many milliseconds and then
 * sleeps, so painting and timers go on while input is dropped. RunKeepingPainted polls an atomic
 * flag set by its worker thread; WaitKeepingPainted polls an elapsed timer.
 */
#include "monitor/ui/BlockingRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

constexpr int SLICE_MS = 15;

// Eats user input for as long as it lives.
class CInputSwallower : public QObject {
public:
    CInputSwallower() { QCoreApplication::instance()->installEventFilter(this); }
    ~CInputSwallower() override { QCoreApplication::instance()->removeEventFilter(this); }
    CInputSwallower(const CInputSwallower&) = delete;
    CInputSwallower& operator=(const CInputSwallower&) = delete;

protected:
    // Returning true consumes the event before any widget sees it; every other type passes on, so
    // paint, timer and posted events still arrive.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

} // namespace

void RunKeepingPainted(const std::function<void()>& job) {
    const CInputSwallower swallow;
    std::atomic<bool> done{false};
    std::thread worker([&job, &done] {
        job();
        done.store(true);
    });
    while (!done.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, SLICE_MS);
        // The second check skips the sleep when the job finished during processEvents, so the
        // return comes without an extra slice of delay.
        if (!done.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(SLICE_MS));
    }
    worker.join();
}

void WaitKeepingPainted(std::chrono::milliseconds duration) {
    const CInputSwallower swallow;
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, SLICE_MS);
        // Sleeps only the time left, capped at one slice: with a 40 ms duration and 35 ms elapsed
        // it sleeps 5 ms, not 15.
        const auto left = duration.count() - elapsed.elapsed();
        if (left > 0)
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::min<long long>(left, SLICE_MS)));
    }
}
