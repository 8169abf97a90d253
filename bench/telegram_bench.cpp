// Decoding and encoding cost of one radio telegram. The serial line delivers fewer than
// 2,000 telegrams a second; decoding must stay far below a microsecond so that the library
// is never the bottleneck (target: 10 million decodes a second on one core).

#include "linkwell/BasicTelegram.h"

#include <benchmark/benchmark.h>

#include <cstring>

using TelegramStructure::BasicTelegram;

namespace {

constexpr BYTE kRpsFrame[14] = {0xA5, 0x5A, 0x0B, 0x05, 0x30, 0x00, 0x00, 0x00,
                                0x00, 0x12, 0x34, 0x56, 0x31, 0x0D};

void BM_decapsulateRRT(benchmark::State& state) {
    BasicTelegram t;
    std::memcpy(t.m_serialTelegram, kRpsFrame, sizeof kRpsFrame);
    t.m_length = 11;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.decapsulateRRT());
        benchmark::DoNotOptimize(t.m_id);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_decapsulateRRT);

void BM_encapsulateTRT(benchmark::State& state) {
    BasicTelegram t;
    t.m_length = 11;
    t.m_org = 0x07;
    t.m_data = 0x12345678;
    t.m_id = 0xFF800001;
    for (auto _ : state) {
        t.m_serialTelegram[12] = 0;
        t.m_status = 0x00;
        benchmark::DoNotOptimize(t.encapsulateTRT());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_encapsulateTRT);

} // namespace

BENCHMARK_MAIN();
