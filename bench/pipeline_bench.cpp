// Throughput of the monitor's receive chain: filter on, statistics, log and statistics line
// building and a CSV log file, for telegrams of 10 and of 10,000 senders. Targets: at least
// 200,000 telegrams a second, and the 10,000-sender figure at least two thirds of the
// 10-sender one (the cost per telegram must not grow with the number of senders).
//
// BM_LinkToCsv puts the serial link library in front of the same chain: the module
// simulator's burst goes through a pseudo-terminal, the library's receiving thread and its
// buffer into the engine and the CSV file. Target: at least 300,000 telegrams a second end
// to end, none lost.
//
// Every sender gets its statistics line (the line limit is raised above the sender count),
// so the large case formats as much as the small one. The observer only counts what it is
// given: the window's own cost is measured by bench_loglist.

#include "linkwell/Linkwell.h"
#include "modulesim/ModuleSimulator.h"
#include "monitor/LinkwellTelegramSource.h"
#include "monitor/LogFile.h"
#include "monitor/LogFileSink.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorObserver.h"
#include "monitor/SettingsStore.h"
#include "monitor/SystemClock.h"
#include "monitor/TelegramFilter.h"
#include "monitor/TelegramSource.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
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

// The monitor's chain writing a CSV log into a temporary folder, with the filter of the
// steady state: block mode with ten lines for senders that never send, so every telegram
// is tested against all of them and passes.
class ChainRig {
public:
    explicit ChainRig(int statLines)
        : m_folder((std::filesystem::temp_directory_path() /
                    ("corvane-bench-" + std::to_string(::getpid())))
                       .string()) {
        std::filesystem::create_directories(m_folder);
        m_settings = std::make_unique<CSettingsStore>(m_folder + "/Corvane.ini", m_folder);
        m_settings->m_bFileExcel = 1;
        m_settings->m_sLogValueSeparator.assign(1, ';');
        m_settings->m_sLogFilePath = m_folder + "/";
        m_settings->m_iMaxStatLineListCtrl = statLines;
        m_log = std::make_unique<CLogFile>(*m_settings);
        m_opened = m_log->Open(true, false) == CLogFile::LOG_OK;
        m_sink = std::make_unique<monitor::CLogFileSink>(*m_log);
        m_engine =
            std::make_unique<monitor::CMonitorEngine>(m_clock, *m_settings, *m_sink, m_observer);
        monitor::CTelegramFilter& filter = m_engine->Statistics().Filter();
        for (int line = 0; line < 10; ++line) {
            filter.SetCriterion(line, monitor::FILTER_COL_ID,
                                0x7F000000u + static_cast<DWORD>(line), true);
            filter.SetCriterion(line, monitor::FILTER_COL_STATUS, 0x00, true);
        }
        filter.m_bBlock = 1;
        filter.m_bEnabled = 1;
    }
    ChainRig(const ChainRig&) = delete;
    ChainRig& operator=(const ChainRig&) = delete;
    ~ChainRig() {
        m_engine.reset();
        m_sink.reset();
        m_log.reset();
        m_settings.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    bool Opened() const { return m_opened; }
    monitor::CMonitorEngine& Engine() { return *m_engine; }
    const CountingObserver& Observer() const { return m_observer; }

private:
    std::string m_folder;
    std::unique_ptr<CSettingsStore> m_settings;
    std::unique_ptr<CLogFile> m_log;
    bool m_opened = false;
    std::unique_ptr<monitor::CLogFileSink> m_sink;
    monitor::CSystemClock m_clock;
    CountingObserver m_observer;
    std::unique_ptr<monitor::CMonitorEngine> m_engine;
};

void BM_ReceiveChain(benchmark::State& state) {
    const int senders = static_cast<int>(state.range(0));
    // Every sender gets its statistics line, so the large case formats as much as the small.
    ChainRig rig(senders * 2);
    if (!rig.Opened()) {
        state.SkipWithError("log file cannot be created");
        return;
    }
    monitor::CMonitorEngine& engine = rig.Engine();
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
    if (rig.Observer().handedOver == 0)
        state.SkipWithError("nothing processed");
}
BENCHMARK(BM_ReceiveChain)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

// One burst of `range(0)` frames per iteration: simulator -> pseudo-terminal -> library ->
// engine -> CSV file. The engine polls the library's buffer as fast as it can (the window's
// 100 ms tick would only make the polls larger).
void BM_LinkToCsv(benchmark::State& state) {
    const auto frames = static_cast<std::size_t>(state.range(0));
    std::size_t processed = 0;
    std::size_t lost = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ChainRig rig(100);
        modulesim::SimulatorOptions options;
        options.connectSettle = std::chrono::milliseconds(0);
        options.recordHistory = false;
        modulesim::ModuleSimulator sim(options);
        CLinkwell link;
        CParamList params;
        std::string error;
        bool ready = rig.Opened() && sim.start(&error) && link.InitDevice("Serial") &&
                     link.EnumParam(&params);
        if (ready) {
            params.SetParam("RD Timeout Constant", DWORD{1500});
            params.SetParam("Baud Rate", DWORD{256000});
            ready = link.Open(sim.portPath(), &params) &&
                    sim.waitForPeer(std::chrono::seconds(5)) &&
                    link.StartReceivingTelegrams(nullptr, 10000000, 0x8004, 0x8003);
        }
        if (!ready) {
            state.SkipWithError("simulator or port not ready");
            state.ResumeTiming();
            break;
        }
        monitor::CMonitorEngine& engine = rig.Engine();
        monitor::CLinkwellTelegramSource source(link);
        const std::size_t before = rig.Observer().handedOver;
        state.ResumeTiming();

        std::thread producer([&] { sim.emitBurst(frames); });
        auto lastProgress = std::chrono::steady_clock::now();
        std::size_t done = 0;
        while (done < frames &&
               std::chrono::steady_clock::now() - lastProgress < std::chrono::seconds(5)) {
            engine.Poll(source);
            const std::size_t now = rig.Observer().handedOver - before;
            if (now != done) {
                done = now;
                lastProgress = std::chrono::steady_clock::now();
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        producer.join();

        state.PauseTiming();
        link.StopReceivingTelegrams(TRUE);
        engine.Drain(source);
        done = rig.Observer().handedOver - before;
        processed += done;
        lost += frames - done;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(processed));
    state.counters["lost"] = static_cast<double>(lost);
}
BENCHMARK(BM_LinkToCsv)->Arg(200000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
