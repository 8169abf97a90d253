// The monitor window under the full line rate of a 256000-baud module: 1,830 telegrams a
// second from 500 senders, taken in 100 ms receive ticks. Each tick runs the whole receive
// chain of the monitor form (engine, log and statistics models, the text log file) and then
// lets Qt draw the shown list views. Targets: the processing of a tick including the list
// models at most 20 ms at the 99th percentile, and memory that stays flat over 10 minutes of
// traffic. The drawing that follows is reported too.
//
// Traffic time is simulated: the ticks follow each other as fast as they are done, so ten
// minutes of traffic take far less than ten minutes to measure. --realtime paces the ticks at
// 100 ms (for watching memory in real time), --minutes N changes the traffic length.

#include "monitor/ui/CorvaneView.h"

#include "linkwell/Linkwell.h"

#include "WindowBench.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using TelegramStructure::BasicTelegram;

namespace {

constexpr int kTelegramsPerSecond = 1830;
constexpr int kSenders = 500;
constexpr int kTickMs = 100;
constexpr double kTargetP99Ms = 20.0;
// Allowed growth of the resident memory between the end of the first minute (lists full,
// every sender known) and the end of the run.
constexpr double kAllowedGrowthMb = 4.0;

BasicTelegram Telegram(BYTE org, DWORD id, DWORD data, BYTE status) {
    BasicTelegram t;
    BYTE* f = t.m_serialTelegram;
    f[0] = 0xA5;
    f[1] = 0x5A;
    f[2] = 0x0B;
    f[3] = org;
    for (int i = 0; i < 4; ++i) {
        f[4 + i] = static_cast<BYTE>(data >> (24 - 8 * i));
        f[8 + i] = static_cast<BYTE>(id >> (24 - 8 * i));
    }
    f[12] = status;
    t.m_length = 11;
    BYTE sum = 0;
    t.checksum(&sum);
    f[13] = sum;
    t.m_errorCode = TelegramStructure::RESULT_OK;
    t.decapsulateRRT();
    return t;
}

// Senders take turns: every fifth one a switch (RPS), the others sensors (4BS), with data
// that changes from telegram to telegram. Time stamps advance with the simulated traffic.
class TrafficSource final : public monitor::ITelegramSource {
public:
    void StartTick(int count, long long tickStartMs) {
        m_left = count;
        m_count = count;
        m_tickStartMs = tickStartMs;
    }

    bool Take(BasicTelegram& out, UINT& count) override {
        count = static_cast<UINT>(m_left);
        if (m_left == 0)
            return false;
        const int index = m_count - m_left--;
        const DWORD sender = static_cast<DWORD>(m_next % kSenders);
        if (sender % 5 == 0)
            out = Telegram(TelegramStructure::ORG_RPS, 0x00A00000u + sender,
                           (m_next & 1) ? 0x30000000u : 0x10000000u, 0x30);
        else
            out = Telegram(TelegramStructure::ORG_4BS, 0x01800000u + sender,
                           0x08280B80u + static_cast<DWORD>(m_next & 0xFF), 0x00);
        ++m_next;
        Stamp(out, m_tickStartMs + static_cast<long long>(index) * kTickMs / m_count);
        return true;
    }

private:
    static void Stamp(BasicTelegram& t, long long ms) {
        t.m_time = SYSTEMTIME{2026, 12, 3, 16, 8, 0, 0, 0};
        t.m_time.wMilliseconds = static_cast<WORD>(ms % 1000);
        const long long seconds = ms / 1000;
        t.m_time.wSecond = static_cast<WORD>(seconds % 60);
        t.m_time.wMinute = static_cast<WORD>((seconds / 60) % 60);
        t.m_time.wHour = static_cast<WORD>(8 + seconds / 3600);
    }

    int m_left = 0;
    int m_count = 0;
    long long m_tickStartMs = 0;
    unsigned long long m_next = 0;
};

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    int minutes = 10;
    bool realtime = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--realtime") == 0)
            realtime = true;
        else if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc)
            minutes = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--minutes N] [--realtime]\n", argv[0]);
            return 2;
        }
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("corvane-tick-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    int result = 0;
    {
        CSettingsStore settings((folder / "Corvane.ini").string(), folder.string());
        windowbench::UseScratchFolder(settings, folder);
        CLinkwell link;
        windowbench::SilentMessages messages;
        CCorvaneView view(link, settings, messages);
        view.resize(1400, 900);
        view.show();
        if (view.LogFile().Open(true, false) != CLogFile::LOG_OK) {
            std::fprintf(stderr, "cannot create the log file in %s\n", folder.c_str());
            return 1;
        }

        TrafficSource source;
        const int ticks = minutes * 60 * 1000 / kTickMs;
        const int ticksPerMinute = 60 * 1000 / kTickMs;
        std::vector<double> tickMs;
        tickMs.reserve(static_cast<std::size_t>(ticks));
        std::vector<double> residentAtMinute;
        std::vector<double> chainMs; // the receive chain and the models, without drawing
        chainMs.reserve(static_cast<std::size_t>(ticks));
        long long sent = 0;
        auto next = std::chrono::steady_clock::now();
        for (int tick = 0; tick < ticks; ++tick) {
            // 1,830 a second: 183 per tick on average, spread exactly over the ticks.
            const long long due =
                static_cast<long long>(tick + 1) * kTelegramsPerSecond * kTickMs / 1000;
            source.StartTick(static_cast<int>(due - sent), static_cast<long long>(tick) * kTickMs);
            sent = due;
            const auto start = std::chrono::steady_clock::now();
            view.Engine().Poll(source);
            const auto processed = std::chrono::steady_clock::now();
            QCoreApplication::processEvents();
            const auto end = std::chrono::steady_clock::now();
            tickMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            chainMs.push_back(std::chrono::duration<double, std::milli>(processed - start).count());
            if ((tick + 1) % ticksPerMinute == 0)
                residentAtMinute.push_back(ResidentMb());
            if (realtime) {
                next += std::chrono::milliseconds(kTickMs);
                std::this_thread::sleep_until(next);
            }
        }

        const double p50 = windowbench::Percentile(tickMs, 0.50);
        const double p99 = windowbench::Percentile(tickMs, 0.99);
        const double worst = *std::max_element(tickMs.begin(), tickMs.end());
        std::printf("traffic: %d min at %d telegrams/s from %d senders, %d ticks, %lld telegrams\n",
                    minutes, kTelegramsPerSecond, kSenders, ticks, sent);
        const double chainP99 = windowbench::Percentile(chainMs, 0.99);
        std::printf("processing with the list models: p50 %.2f ms, p99 %.2f ms, max %.2f ms "
                    "(target p99 <= %.0f ms)\n",
                    windowbench::Percentile(chainMs, 0.50), chainP99,
                    *std::max_element(chainMs.begin(), chainMs.end()), kTargetP99Ms);
        std::printf("with the drawing of the views: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", p50,
                    p99, worst);
        std::printf("log lines %d, statistics lines %d\n", view.LogList().Model().LineCount(),
                    view.StatModel().LineCount());
        std::printf("resident memory by minute [MB]:");
        for (double mb : residentAtMinute)
            std::printf(" %.1f", mb);
        std::printf("\n");
        const bool timeMet = chainP99 <= kTargetP99Ms;
        // The growth is measured from the end of the first minute, so a shorter run cannot
        // tell whether memory stays flat.
        const bool memoryMeasured = residentAtMinute.size() >= 2;
        const double growth =
            memoryMeasured ? residentAtMinute.back() - residentAtMinute.front() : 0.0;
        if (memoryMeasured)
            std::printf("growth after the first minute: %.1f MB (allowed %.1f MB)\n", growth,
                        kAllowedGrowthMb);
        else
            std::printf("growth after the first minute: not measured (needs --minutes 2 or "
                        "more)\n");
        const bool memoryMet = memoryMeasured && growth <= kAllowedGrowthMb;
        if (memoryMeasured)
            std::printf("targets %s\n", timeMet && memoryMet ? "met" : "NOT met");
        else
            std::printf("processing target %s; memory target not evaluated\n",
                        timeMet ? "met" : "NOT met");
        result = timeMet && (memoryMet || !memoryMeasured) ? 0 : 1;
        view.LogFile().Close();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
