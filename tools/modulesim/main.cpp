// corvane-modulesim: plays the radio module on a pseudo-terminal. See --help.

#include "modulesim/CommandLine.h"
#include "modulesim/ModuleSimulator.h"
#include "modulesim/TcpBridge.h"

#include "linkwell/Linkwell.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

using namespace modulesim;

namespace {

const char* const PROGRAM = "corvane-modulesim";

// Formats one sender for the start-up listing; snprintf cuts the line at 127 characters. For
// example, a pushbutton with id 0x123456, period 1000 and jitter 0 gives "  sender pushbutton
// 00123456 every 1000 ms (+/- 0 ms)".
std::string senderLine(const SenderConfig& s) {
    char text[128];
    std::snprintf(text, sizeof text, "  sender %-12s %08X every %d ms (+/- %d ms)",
                  senderKindName(s.kind), s.id, s.periodMs, s.jitterMs);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    ProgramOptions po;
    std::string error;
    // A bad command line exits with status 2, while a failed start below exits with 1.
    if (!CommandLine::parse(args, po, error)) {
        std::cerr << PROGRAM << ": " << error << "\nTry '" << PROGRAM << " --help'.\n";
        return 2;
    }
    if (po.help) {
        std::cout << CommandLine::usage(PROGRAM);
        return 0;
    }
    if (po.version) {
        std::string library;
        std::string created;
        CLinkwell::GetVersion(library, created);
        std::cout << PROGRAM << ' ' << CORVANE_VERSION << " (" << library << ")\n";
        return 0;
    }

    // Signals are taken by sigtimedwait below; the simulator's threads inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // This must come before sim.start() creates its threads. A thread without the mask could
    // otherwise take SIGINT, whose default action ends the process without stop().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // With SIGPIPE ignored, writing to a peer that has closed its end returns an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    std::mutex outMutex;
    // Serialises the lines from the simulator's threads and from main. Each line is flushed so
    // that a script reading a pipe sees it at once.
    auto print = [&outMutex](const std::string& line) {
        std::lock_guard lock(outMutex);
        std::cout << line << '\n' << std::flush;
    };
    if (!po.quiet)
        po.sim.logSink = print;
    po.sim.recordHistory = false; // runs for hours; the log shows the traffic

    ModuleSimulator sim(po.sim);
    if (!sim.start(&error)) {
        std::cerr << PROGRAM << ": " << error << '\n';
        return 1;
    }
    std::unique_ptr<TcpBridge> bridge;
    if (po.tcp) {
        bridge = std::make_unique<TcpBridge>(
            sim.portPath(), po.tcpRfc2217 ? TcpBridge::Protocol::Rfc2217 : TcpBridge::Protocol::Raw,
            po.tcpPort);
        if (!bridge->start(&error)) {
            std::cerr << PROGRAM << ": " << error << '\n';
            // The simulator is already running, so stopping it closes its pty and removes the
            // symbolic link before the exit.
            sim.stop();
            return 1;
        }
    }
    // The first line is the bare port path, for scripts.
    print(sim.portPath());
    if (!po.quiet) {
        print(std::string("Simulated module (") + modeName(po.sim.mode) + ") on " + sim.portPath());
        if (!po.sim.symlinkPath.empty())
            print("  symbolic link " + po.sim.symlinkPath);
        if (bridge)
            print(std::string("  on TCP as ") + (po.tcpRfc2217 ? "rfc2217" : "tcp") +
                  "://127.0.0.1:" + std::to_string(bridge->port()));
        for (const SenderConfig& s : po.sim.senders)
            print(senderLine(s));
        if (po.sim.mode == ModuleMode::Replay)
            print("  replaying " + po.sim.replayFile + (po.sim.replayLoop ? " in a loop" : ""));
        print("Open the port in Corvane and press Connect; Ctrl-C stops.");
    }

    std::thread burst;
    for (;;) {
        // The 100 ms wait lets the loop also poll for a peer, to start the burst.
        timespec wait{0, 100 * 1000 * 1000};
        const int sig = sigtimedwait(&stopSignals, nullptr, &wait);
        if (sig == SIGINT || sig == SIGTERM)
            break;
        // The burst runs at most once, because the thread stays joinable until shutdown.
        // waitForPeer with 0 ms only checks whether a program has settled on the port.
        if (po.burstCount > 0 && !burst.joinable() && sim.waitForPeer(std::chrono::milliseconds(0)))
            burst = std::thread([&sim, &po] { sim.emitBurst(po.burstCount, po.burstRate); });
    }
    if (bridge)
        bridge->stop();
    sim.stop();
    // stop() makes emitBurst end early, so this join does not wait for the rest of the burst.
    if (burst.joinable())
        burst.join();
    return 0;
}
