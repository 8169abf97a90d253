// The headless logger as a program, against the module simulator on a pseudo-terminal:
//  (a) sustained rate: a burst of frames offered at a steady rate (default 250,000 a
//      second, in blocks of 1,000), logged into a CSV file; telegrams a second from the start of
//      the burst to the end of the program (footer and summary written). Target: the engine's rate,
//      at least 200,000 telegrams a second, none lost. (Unpaced, the pseudo-terminal and the
//      library deliver millions a second, faster than any engine writes a file: the bounded
//      receive buffer then overflows, as it is meant to, and the run measures nothing.);
//  (b) resident memory of the logger over a long run at the line limit of the fastest
//      baud rate offered (256000 baud, 10 bits a byte, 14-byte frames: 1828 frames a
//      second), sampled every 10 s. Target: flat (no growth after the first minute).
// Usage: bench_logger [burst_frames=1000000] [memory_run_seconds=600] [burst_rate=250000]

#include "modulesim/ModuleSimulator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

constexpr double kLineLimitFrames = 256000.0 / 10.0 / 14.0;

pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// The exit code; `cpuSeconds` (when given) gets the user and system time the program used.
int WaitExit(pid_t pid, double* cpuSeconds = nullptr) {
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (cpuSeconds)
        *cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

long ResidentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            in >> kib;
            return kib;
        }
        in.ignore(1 << 16, '\n');
    }
    return -1;
}

// CPU time of each thread of a process so far, in clock ticks, by thread id.
std::map<int, long long> ThreadTicks(pid_t pid) {
    std::map<int, long long> ticks;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "stat");
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string text = buffer.str();
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        long long sum = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i == 14 || i == 15)
                sum += std::stoll(field);
        ticks[std::stoi(task.path().filename().string())] = sum;
    }
    return ticks;
}

struct Run {
    fs::path dir;
    modulesim::ModuleSimulator sim;

    explicit Run(const char* name) : dir(fs::temp_directory_path() / name), sim(Options(dir)) {}
    ~Run() { fs::remove_all(dir); }

    static modulesim::SimulatorOptions Options(const fs::path& dir) {
        fs::create_directories(dir);
        modulesim::SimulatorOptions options;
        options.connectSettle = milliseconds(0);
        options.recordHistory = false;
        options.symlinkPath = (dir / "module").string();
        return options;
    }

    pid_t StartLogger(std::vector<std::string> extra) {
        std::string error;
        if (!sim.start(&error)) {
            std::fprintf(stderr, "simulator: %s\n", error.c_str());
            return -1;
        }
        std::vector<std::string> args{CORVANE_LOGGER,
                                      "--settings",
                                      (dir / "Corvane.ini").string(),
                                      "--port",
                                      (dir / "module").string(),
                                      "--baud",
                                      "256000",
                                      "--csv",
                                      "--log-dir",
                                      dir.string(),
                                      "--quiet"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::ofstream(dir / "Corvane.ini") << "[ModulCom]\nm_iMaxRawTelBufSize=10000\n";
        const pid_t pid = Spawn(args);
        if (pid < 0 || !sim.waitForPeer(seconds(10))) {
            std::fprintf(stderr, "the logger did not open the port\n");
            return -1;
        }
        return pid;
    }

    std::uint64_t LoggedLines() const {
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().extension() == ".csv") {
                std::ifstream in(entry.path());
                std::string line;
                std::uint64_t n = 0;
                while (std::getline(in, line)) {
                    n += line.find(";RRT;") != std::string::npos ? 1 : 0;
                    // The error summary and the buffer overflow, when there was any.
                    if (line.find("No.ofreceivingerrors") != std::string::npos ||
                        line.find("Receivingerrorflags") != std::string::npos)
                        std::printf("  log file: %s\n", line.c_str());
                }
                return n;
            }
        return 0;
    }
};

int SustainedRate(std::size_t frames, double rate) {
    Run run("corvane-bench-logger-rate");
    // Ends also when telegrams were lost and the count is never reached.
    const auto limit = static_cast<long>(static_cast<double>(frames) / rate * 2.0) + 10;
    const pid_t pid =
        run.StartLogger({"--count", std::to_string(frames), "--duration", std::to_string(limit)});
    if (pid < 0)
        return 1;
    // The main thread runs the engine and writes the file; the other one is the library's
    // receiving thread. Their last times seen before the end tell which one limits.
    std::map<int, long long> lastTicks;
    std::atomic<bool> sampling{true};
    std::thread sampler([&] {
        while (sampling) {
            for (const auto& [tid, ticks] : ThreadTicks(pid))
                lastTicks[tid] = ticks;
            std::this_thread::sleep_for(milliseconds(50));
        }
    });
    const auto start = steady_clock::now();
    // Paced in blocks: the simulator's own pacing writes one frame per write and sleeps
    // between them, which tops out far below these rates.
    constexpr std::size_t kBlock = 1000;
    for (std::size_t sentFrames = 0; sentFrames < frames; sentFrames += kBlock) {
        std::this_thread::sleep_until(
            start + duration_cast<steady_clock::duration>(
                        duration<double>(static_cast<double>(sentFrames) / rate)));
        run.sim.emitBurst(std::min(kBlock, frames - sentFrames));
    }
    const auto sent = steady_clock::now();
    double cpu = 0;
    const int code = WaitExit(pid, &cpu);
    const double seconds = duration<double>(steady_clock::now() - start).count();
    sampling = false;
    sampler.join();
    const double tick = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const auto& [tid, ticks] : lastTicks)
        std::printf(
            "  thread %s: %.2f s CPU (seen until shortly before the end): %.0f "
            "telegrams per CPU second\n",
            tid == pid ? "main (engine, log file)" : "receiving", static_cast<double>(ticks) * tick,
            ticks > 0 ? static_cast<double>(frames) / (static_cast<double>(ticks) * tick) : 0.0);
    const double sendSeconds = duration<double>(sent - start).count();
    const std::uint64_t logged = run.LoggedLines();
    std::printf("offered %.0f frames/s\n", rate);
    std::printf("sustained rate: %zu frames in %.3f s (burst written in %.3f s): %.0f telegrams/s "
                "into the CSV log file; %llu logged, %llu lost; exit code %d\n"
                "  the logger used %.3f s of CPU time (both threads): %.0f telegrams per CPU "
                "second\n",
                frames, seconds, sendSeconds, static_cast<double>(frames) / seconds,
                static_cast<unsigned long long>(logged),
                static_cast<unsigned long long>(frames - std::min<std::uint64_t>(logged, frames)),
                code, cpu, static_cast<double>(frames) / cpu);
    return code == 0 && logged == frames ? 0 : 2;
}

int ResidentMemory(int runSeconds) {
    Run run("corvane-bench-logger-memory");
    const pid_t pid = run.StartLogger({});
    if (pid < 0)
        return 1;
    const auto frames = static_cast<std::size_t>(kLineLimitFrames * runSeconds);
    std::thread producer([&] { run.sim.emitBurst(frames, kLineLimitFrames); });
    std::vector<long> samples;
    const auto start = steady_clock::now();
    for (int t = 0; t <= runSeconds; t += 10) {
        std::this_thread::sleep_until(start + seconds(t));
        samples.push_back(ResidentKiB(pid));
        std::printf("  %4d s: VmRSS %ld KiB\n", t, samples.back());
        std::fflush(stdout);
    }
    producer.join();
    kill(pid, SIGTERM);
    const int code = WaitExit(pid);
    // After the first minute (start-up, buffers reaching their working size): flat.
    const std::size_t settled = std::min<std::size_t>(6, samples.size() - 1);
    const auto [low, high] =
        std::minmax_element(samples.begin() + static_cast<long>(settled), samples.end());
    std::printf("resident memory at %.0f frames/s over %d s: start %ld KiB, after 60 s %ld KiB, "
                "end %ld KiB, range after 60 s %ld KiB; %llu telegrams logged; exit code %d\n",
                kLineLimitFrames, runSeconds, samples.front(), samples[settled], samples.back(),
                *high - *low, static_cast<unsigned long long>(run.LoggedLines()), code);
    return code == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t frames = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    const int runSeconds = argc > 2 ? std::atoi(argv[2]) : 600;
    const double rate = argc > 3 ? std::strtod(argv[3], nullptr) : 250000.0;
    const int a = SustainedRate(frames, rate > 0 ? rate : 250000.0);
    const int b = runSeconds > 0 ? ResidentMemory(runSeconds) : 0;
    return a != 0 ? a : b;
}
