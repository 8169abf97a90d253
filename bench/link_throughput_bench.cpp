// Measures the serial link end to end against the module simulator on a pseudo-terminal:
//  (a) throughput: frames sent as fast as the pseudo-terminal takes them, a consumer
//      draining the library's buffer; frames per second received and frames lost;
//  (b) latency: at a steady rate, the distribution of (telegram time stamp - simulator's
//      send time).
// Usage: bench_link_throughput [frames=1000000] [latency_frames=5000] [rate=1000]

#include "linkwell/Linkwell.h"
#include "modulesim/ModuleSimulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

using namespace std::chrono;
using TelegramStructure::BasicTelegram;

namespace {

struct Session {
    modulesim::ModuleSimulator sim;
    CLinkwell link;

    Session() : sim(makeOptions()) {}

    static modulesim::SimulatorOptions makeOptions() {
        modulesim::SimulatorOptions options;
        options.connectSettle = milliseconds(0);
        options.recordHistory = false;
        return options;
    }

    bool open() {
        std::string error;
        if (!sim.start(&error)) {
            std::fprintf(stderr, "simulator: %s\n", error.c_str());
            return false;
        }
        CParamList params;
        link.InitDevice("Serial");
        link.EnumParam(&params);
        params.SetParam("RD Timeout Constant", DWORD{1500});
        params.SetParam("Baud Rate", DWORD{256000});
        if (!link.Open(sim.portPath(), &params) || !sim.waitForPeer(seconds(5))) {
            std::fprintf(stderr, "cannot open %s (error %u)\n", sim.portPath().c_str(), link.GetError());
            return false;
        }
        return link.StartReceivingTelegrams(nullptr, 1000000, 0x8004, 0x8003) != 0;
    }
};

// Local calendar time with milliseconds -> system clock.
system_clock::time_point fromLocal(const SYSTEMTIME& t) {
    std::tm tm{};
    tm.tm_year = t.wYear - 1900;
    tm.tm_mon = t.wMonth - 1;
    tm.tm_mday = t.wDay;
    tm.tm_hour = t.wHour;
    tm.tm_min = t.wMinute;
    tm.tm_sec = t.wSecond;
    tm.tm_isdst = -1;
    return system_clock::from_time_t(std::mktime(&tm)) + milliseconds(t.wMilliseconds);
}

int throughput(size_t frames) {
    Session s;
    if (!s.open())
        return 1;
    std::thread producer([&] { s.sim.emitBurst(frames); });
    size_t received = 0, good = 0;
    const auto start = steady_clock::now();
    auto lastProgress = start;
    BasicTelegram t;
    while (received < frames) {
        if (s.link.GetTelegramFromBuffer(&t, nullptr)) {
            ++received;
            good += t.m_errorCode == 600 ? 1 : 0;
            lastProgress = steady_clock::now();
        } else {
            if (steady_clock::now() - lastProgress > seconds(5))
                break; // nothing more arrives: the rest is lost
            std::this_thread::sleep_for(microseconds(200));
        }
    }
    const double elapsed = duration<double>(steady_clock::now() - start).count();
    producer.join();
    s.link.StopReceivingTelegrams(TRUE);
    std::printf("throughput: %zu frames sent, %zu received (%zu good), %zu lost, %.3f s, "
                "%.0f frames/s\n",
                frames, received, good, frames - good, elapsed, static_cast<double>(received) / elapsed);
    return good == frames ? 0 : 2;
}

int latency(size_t frames, double rate) {
    Session s;
    if (!s.open())
        return 1;
    const auto systemMinusSteady = system_clock::now().time_since_epoch() -
                                   steady_clock::now().time_since_epoch();
    std::thread producer([&] { s.sim.emitBurst(frames, rate); });
    std::vector<BasicTelegram> telegrams;
    BasicTelegram t;
    auto lastProgress = steady_clock::now();
    while (telegrams.size() < frames && steady_clock::now() - lastProgress < seconds(5)) {
        if (s.link.GetTelegramFromBuffer(&t, nullptr)) {
            telegrams.push_back(t);
            lastProgress = steady_clock::now();
        } else {
            std::this_thread::sleep_for(milliseconds(1));
        }
    }
    producer.join();
    s.link.StopReceivingTelegrams(TRUE);
    const auto sent = s.sim.sendTimes();

    std::vector<double> delays; // milliseconds
    for (const BasicTelegram& r : telegrams) {
        const auto seq = static_cast<size_t>(r.m_data);
        if (r.m_errorCode != 600 || seq >= sent.size())
            continue;
        const auto sentSystem = sent[seq].time_since_epoch() + systemMinusSteady;
        const auto stamp = fromLocal(r.m_time).time_since_epoch();
        delays.push_back(duration<double, std::milli>(stamp - sentSystem).count());
    }
    if (delays.empty()) {
        std::printf("latency: nothing received\n");
        return 2;
    }
    std::sort(delays.begin(), delays.end());
    auto pct = [&](double p) { return delays[std::min(delays.size() - 1, static_cast<size_t>(p * static_cast<double>(delays.size())))]; };
    std::printf("latency at %.0f frames/s: %zu frames, stamp - send time [ms] (stamps have "
                "1 ms resolution): min %.3f p50 %.3f p90 %.3f p99 %.3f max %.3f\n",
                rate, delays.size(), delays.front(), pct(0.5), pct(0.9), pct(0.99), delays.back());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const size_t frames = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    const size_t latencyFrames = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 5000;
    const double rate = argc > 3 ? std::strtod(argv[3], nullptr) : 1000.0;
    const int a = throughput(frames);
    const int b = latency(latencyFrames, rate);
    return a != 0 ? a : b;
}
