// Throughput of the monitor's receive chain: filter on, statistics, log and statistics line
// building and a CSV log file, for telegrams of 10 and of 10,000 senders. Targets: at least
// 200,000 telegrams a second, and the 10,000-sender figure at least two thirds of the
// 10-sender one (the cost per telegram must not grow with the number of senders).
//
// Every sender gets its statistics line (the line limit is raised above the sender count),
// so the large case formats as much as the small one. The observer only counts what it is
// given: the window's own cost is measured by bench_loglist.

#include "monitor/LogFile.h"
#include "monitor/LogFileSink.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorObserver.h"
#include "monitor/SettingsStore.h"
#include "monitor/SystemClock.h"
#include "monitor/TelegramFilter.h"
#include "monitor/TelegramSource.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using TelegramStructure::BasicTelegram;

namespace {

class CountingObserver final : public monitor::IMonitorObserver {
public:
    std::size_t rows = 0;
    std::size_t statLines = 0;
    std::size_t handedOver = 0;

    void AddLogRow(const monitor::LogRow& row) override { rows += row.raw.size() > 0 ? 1 : 0; }
    void ClearLogList() override {}
    void StatLineChanged(const monitor::StatLineChange&, const monitor::StatLine&) override {
        ++statLines;
    }
    void ClearStatList() override {}
    void RebuildStatusBar(bool) override {}
    void SetStatusText(monitor::StatusPart, const std::string&) override {}
    void SetStatusIcon(monitor::StatusPart, bool) override {}
    void PassToDialogs(const BasicTelegram&) override { ++handedOver; }
    void PassToPlugins(const BasicTelegram&) override {}
    bool IsReceivingDlgActive() override { return true; }
    void EnableConnectButton() override {}
    void OfferLogFileClear() override {}
};

// Serves a fixed round of telegrams again and again, each stamped 1 ms after the previous
// one, `perTick` per receive tick.
class RoundSource final : public monitor::ITelegramSource {
public:
    RoundSource(std::vector<BasicTelegram> round, UINT perTick)
        : m_round(std::move(round)), m_perTick(perTick) {}

    void StartTick() { m_left = m_perTick; }

    bool Take(BasicTelegram& out, UINT& count) override {
        count = m_left;
        if (m_left == 0)
            return false;
        --m_left;
        out = m_round[m_next];
        m_next = (m_next + 1) % m_round.size();
        Advance();
        out.m_time = m_time;
        return true;
    }

private:
    void Advance() {
        if (++m_time.wMilliseconds < 1000)
            return;
        m_time.wMilliseconds = 0;
        if (++m_time.wSecond < 60)
            return;
        m_time.wSecond = 0;
        if (++m_time.wMinute < 60)
            return;
        m_time.wMinute = 0;
        m_time.wHour = static_cast<WORD>((m_time.wHour + 1) % 24);
    }

    std::vector<BasicTelegram> m_round;
    UINT m_perTick;
    UINT m_left = 0;
    std::size_t m_next = 0;
    SYSTEMTIME m_time{2010, 1, 3, 13, 9, 45, 27, 0};
};

BasicTelegram FourByteTelegram(DWORD id, DWORD data, BYTE status) {
    BasicTelegram t;
    BYTE* f = t.m_serialTelegram;
    f[0] = 0xA5;
    f[1] = 0x5A;
    f[2] = 0x0B;
    f[3] = TelegramStructure::ORG_4BS;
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

// `senders` senders taking turns; 20,000 telegrams a round, so the statistics see each
// sender many times.
std::vector<BasicTelegram> MakeRound(int senders) {
    std::vector<BasicTelegram> round;
    const int count = 20000;
    round.reserve(count);
    for (int i = 0; i < count; ++i) {
        const auto sender = static_cast<DWORD>(i % senders);
        round.push_back(
            FourByteTelegram(0x01800000u + sender, 0x08280B80u + static_cast<DWORD>(i), 0x00));
    }
    return round;
}

void BM_ReceiveChain(benchmark::State& state) {
    const int senders = static_cast<int>(state.range(0));
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("corvane-bench-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(folder);
    {
        CSettingsStore settings(folder + "/Corvane.ini", folder);
        settings.m_bFileExcel = 1;
        settings.m_sLogValueSeparator.assign(1, ';');
        settings.m_sLogFilePath = folder + "/";
        settings.m_iMaxStatLineListCtrl = senders * 2;
        CLogFile log(settings);
        if (log.Open(true, false) != CLogFile::LOG_OK) {
            state.SkipWithError("log file cannot be created");
            return;
        }
        monitor::CLogFileSink sink(log);
        monitor::CSystemClock clock;
        CountingObserver observer;
        monitor::CMonitorEngine engine(clock, settings, sink, observer);

        // Block mode with ten lines for senders that never send: every telegram is tested
        // against all of them and passes.
        monitor::CTelegramFilter& filter = engine.Statistics().Filter();
        for (int line = 0; line < 10; ++line) {
            filter.SetCriterion(line, monitor::FILTER_COL_ID,
                                0x7F000000u + static_cast<DWORD>(line), true);
            filter.SetCriterion(line, monitor::FILTER_COL_STATUS, 0x00, true);
        }
        filter.m_bBlock = 1;
        filter.m_bEnabled = 1;

        constexpr UINT kPerTick = 1000;
        RoundSource source(MakeRound(senders), kPerTick);
        // Every sender seen once, so the measurement covers the steady state.
        for (int warm = 0; warm < senders / static_cast<int>(kPerTick) + 2; ++warm) {
            source.StartTick();
            engine.Poll(source);
        }
        for (auto _ : state) {
            source.StartTick();
            engine.Poll(source);
        }
        state.SetItemsProcessed(state.iterations() * kPerTick);
        state.counters["statLines"] = static_cast<double>(engine.StatLines().Lines().size());
        if (observer.handedOver == 0)
            state.SkipWithError("nothing processed");
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_ReceiveChain)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
