// Measures the network back ends end to end: the module simulator on a pseudo-terminal,
// served on a loopback TCP connection by its bridge (raw, then RFC 2217 with every byte
// through the Telnet codec on both ends), frames sent as fast as the line takes them and a
// consumer draining the library's buffer; frames per second received and frames lost.
// Usage: bench_tcp_throughput [frames=1000000]

#include "linkwell/Linkwell.h"
#include "modulesim/ModuleSimulator.h"
#include "modulesim/TcpBridge.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace std::chrono;
using TelegramStructure::BasicTelegram;

namespace {

int throughput(size_t frames, modulesim::TcpBridge::Protocol protocol) {
    modulesim::SimulatorOptions options;
    options.connectSettle = milliseconds(0);
    options.recordHistory = false;
    modulesim::ModuleSimulator sim(options);
    std::string error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    modulesim::TcpBridge bridge(sim.portPath(), protocol, 0);
    if (!bridge.start(&error)) {
        std::fprintf(stderr, "bridge: %s\n", error.c_str());
        return 1;
    }
    const bool rfc2217 = protocol == modulesim::TcpBridge::Protocol::Rfc2217;
    const std::string port =
        std::string(rfc2217 ? "rfc2217" : "tcp") + "://127.0.0.1:" + std::to_string(bridge.port());
    CLinkwell link;
    CParamList params;
    link.InitDevice("Serial");
    link.EnumParam(&params);
    params.SetParam("RD Timeout Constant", DWORD{1500});
    params.SetParam("Baud Rate", DWORD{256000});
    if (!link.Open(port, &params) || !sim.waitForPeer(seconds(5)) ||
        !link.StartReceivingTelegrams(nullptr, 1000000, 0x8004, 0x8003)) {
        std::fprintf(stderr, "cannot open %s (error %u)\n", port.c_str(), link.GetError());
        return 1;
    }
    std::thread producer([&] { sim.emitBurst(frames); });
    size_t received = 0, good = 0;
    const auto start = steady_clock::now();
    auto lastProgress = start;
    BasicTelegram t;
    while (received < frames) {
        if (link.GetTelegramFromBuffer(&t, nullptr)) {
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
    link.StopReceivingTelegrams(TRUE);
    std::printf("%s: %zu frames sent, %zu received (%zu good), %zu lost, %.3f s, %.0f frames/s\n",
                port.substr(0, port.find(':')).c_str(), frames, received, good, frames - good,
                elapsed, static_cast<double>(received) / elapsed);
    return good == frames ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    const size_t frames = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    const int raw = throughput(frames, modulesim::TcpBridge::Protocol::Raw);
    const int telnet = throughput(frames, modulesim::TcpBridge::Protocol::Rfc2217);
    return raw != 0 ? raw : telnet;
}
