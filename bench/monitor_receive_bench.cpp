// The monitor window behind the real receiving thread at a site's rate: 20,000 telegrams a
// second arrive through a fake device, the library's thread buffers them and notifies the
// window, and the window's own 100 ms poll timer takes the buffer. Unlike bench_monitor_tick
// this runs in real time with the event loop of the program, so what the notifications cost
// the user-interface thread shows: in the time of the poll ticks, in the gaps between them
// and in telegrams lost to a full receive buffer.
//
// Reported: the time of a poll tick (p50, p99, max), the gap between two ticks (p99, max),
// the notification events the window got and the time spent on them, the processor time of
// the program (all threads: feeding, receiving, notifying, the window) and the telegrams
// lost (dropped by the full buffer or never read). --seconds N changes the traffic length,
// --rate N the telegrams a second.

#include "monitor/WindowMessages.h"
#include "monitor/ui/CorvaneView.h"
#include "monitor/ui/NotifyEvent.h"

#include "FakeDevice.h"
#include "WindowBench.h"
#include "linkwell/BasicTelegram.h"
#include "linkwell/Linkwell.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRate = 20000;
constexpr int kSenders = 500;
constexpr int kFeedsPerSecond = 1000;
constexpr int kFrameBytes = 14;

// A 4BS frame of sender `sender` with data that changes from telegram to telegram.
void AppendFrame(std::vector<BYTE>& out, DWORD sender, DWORD data) {
    const std::size_t start = out.size();
    out.insert(out.end(), {0xA5, 0x5A, 0x0B, TelegramStructure::ORG_4BS});
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(data >> (24 - 8 * i)));
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(sender >> (24 - 8 * i)));
    out.push_back(0x00);
    unsigned sum = 0;
    for (std::size_t i = start + 2; i < out.size(); ++i)
        sum += out[i];
    out.push_back(static_cast<BYTE>(sum));
}

// Times every event the program handles and sorts out the window's poll ticks and the
// receiving thread's notifications.
class TimingApplication final : public QApplication {
public:
    using QApplication::QApplication;

    // The window's poll timer is the one of its interval that is not its schedule timer.
    const QTimer* scheduleTimer = nullptr;
    std::vector<double> tickMs;
    std::vector<Clock::time_point> tickStarts;
    long long notifications = 0;
    double notificationMs = 0;
    long long dropped = 0;

    bool notify(QObject* receiver, QEvent* event) override {
        const auto* timer =
            event->type() == QEvent::Timer ? qobject_cast<const QTimer*>(receiver) : nullptr;
        const bool isTick =
            timer && timer != scheduleTimer && timer->interval() == CCorvaneView::POLL_INTERVAL_MS;
        const bool isNotification = event->type() == CNotifyEvent::EventType();
        if (!isTick && !isNotification)
            return QApplication::notify(receiver, event);
        if (isNotification) {
            const auto* notify = static_cast<const CNotifyEvent*>(event);
            if (notify->Message() == UM_RECEIVE_ERROR &&
                notify->WParam() == TelegramStructure::ERR_BUFFER_OVERFLOW)
                ++dropped;
        }
        const auto start = Clock::now();
        const bool result = QApplication::notify(receiver, event);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (isTick) {
            tickMs.push_back(ms);
            tickStarts.push_back(start);
        } else {
            ++notifications;
            notificationMs += ms;
        }
        return result;
    }
};

// Processor time of the whole program (every thread) so far, in seconds.
double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Max(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv) {
    int seconds = 10;
    int rate = kDefaultRate;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--rate") == 0 && i + 1 < argc)
            rate = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--seconds N] [--rate N]\n", argv[0]);
            return 2;
        }
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TimingApplication app(argc, argv);

    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("corvane-receive-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    int result = 0;
    {
        CSettingsStore settings((folder / "Corvane.ini").string(), folder.string());
        windowbench::UseScratchFolder(settings, folder);
        CLinkwell link;
        auto owned = std::make_unique<CFakeDevice>(20);
        CFakeDevice* device = owned.get();
        link.AttachDevice(std::move(owned));
        windowbench::SilentMessages messages;
        CCorvaneView view(link, settings, messages);
        view.resize(1400, 900);
        view.show();
        if (!view.Connect()) {
            std::fprintf(stderr, "the window could not connect to the fake device\n");
            return 1;
        }
        app.scheduleTimer = &view.ScheduleTimer();

        const double cpuBefore = CpuSeconds();
        std::atomic<long long> fed{0};
        std::atomic<bool> stop{false};
        std::thread feeder([&] {
            std::vector<BYTE> bytes;
            unsigned long long next = 0;
            const auto begin = Clock::now();
            for (long long feed = 0; feed < static_cast<long long>(seconds) * kFeedsPerSecond;
                 ++feed) {
                if (stop)
                    break;
                const long long due = (feed + 1) * rate / kFeedsPerSecond;
                bytes.clear();
                for (long long n = fed; n < due; ++n, ++next)
                    AppendFrame(bytes, 0x01800000u + static_cast<DWORD>(next % kSenders),
                                0x08280B80u + static_cast<DWORD>(next & 0xFF));
                device->Feed(bytes);
                fed = due;
                std::this_thread::sleep_until(
                    begin + std::chrono::microseconds((feed + 1) * 1000000 / kFeedsPerSecond));
            }
        });

        // After the traffic: a second for the buffer to be emptied by the window's own ticks.
        QTimer::singleShot((seconds + 1) * 1000, &app, [&] { QCoreApplication::quit(); });
        QApplication::exec();
        stop = true;
        feeder.join();
        const double cpu = CpuSeconds() - cpuBefore;
        const long long unread = static_cast<long long>(device->Pending()) / kFrameBytes;
        view.Disconnect();
        // What a last tick would have found in the receive buffer was not shown in time.
        TelegramStructure::BasicTelegram left;
        UINT count = 0;
        long long buffered = 0;
        if (link.GetTelegramFromBuffer(&left, &count))
            buffered = count;

        std::vector<double> gaps;
        for (std::size_t i = 1; i < app.tickStarts.size(); ++i)
            gaps.push_back(
                std::chrono::duration<double, std::milli>(app.tickStarts[i] - app.tickStarts[i - 1])
                    .count());
        const long long lost = app.dropped + unread + buffered;
        std::printf("traffic: %d s at %d telegrams/s, %lld telegrams fed\n", seconds, rate,
                    fed.load());
        std::printf("poll ticks: %zu, time p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                    app.tickMs.size(), windowbench::Percentile(app.tickMs, 0.50),
                    windowbench::Percentile(app.tickMs, 0.99), Max(app.tickMs));
        std::printf("gap between ticks: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                    windowbench::Percentile(gaps, 0.50), windowbench::Percentile(gaps, 0.99),
                    Max(gaps));
        std::printf("notification events: %lld, %.1f ms in total\n", app.notifications,
                    app.notificationMs);
        std::printf("processor time of the program: %.2f s (%.0f%% of one core)\n", cpu,
                    100.0 * cpu / (seconds + 1));
        std::printf("telegrams lost: %lld (dropped by the full buffer %lld, unread %lld, left in "
                    "the buffer %lld)\n",
                    lost, app.dropped, unread, buffered);
        result = lost == 0 ? 0 : 1;
        view.LogFile().Close();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
