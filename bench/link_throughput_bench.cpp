// Measures the serial link end to end against the module simulator on a pseudo-terminal:
//  (a) throughput: frames sent as fast as the pseudo-terminal takes them, a consumer
//      draining the library's buffer; frames per second received and frames lost. The same
//      burst is first read by a plain reader (bulk reads, syncing on A5 5A, checksum) to
//      show what the pseudo-terminal itself delivers on this machine; the library's rate is
//      reported beside it as a ratio. Target: the library at least half the raw rate.
//      Last, the library alone: the same frames served from memory by a device that
//      has them all at once, so the receiving thread and the consumer are the only work;
//      its CPU time per frame is the library's own cost, whatever the machine's load.
//  (b) latency: at a steady rate, the distribution of (telegram time stamp - simulator's
//      send time). Target: p99 at most 1 ms.
// Usage: bench_link_throughput [frames=1000000] [latency_frames=5000] [rate=1000]

#include "linkwell/Linkwell.h"
#include "modulesim/ModuleSimulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>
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
            std::fprintf(stderr, "cannot open %s (error %u)\n", sim.portPath().c_str(),
                         link.GetError());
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

// CPU time of the whole process (user + system, all threads) in seconds. On a shared
// machine the wall-clock rates follow the load; the CPU time per frame says what a phase
// costs whatever else runs.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Counts the frames with a right checksum in `bytes`, syncing on A5 5A; returns how many
// bytes were used up (a frame cut at the end is kept for the next read).
size_t countFrames(const BYTE* bytes, size_t size, size_t& good) {
    size_t at = 0;
    while (size - at >= 4) {
        if (bytes[at] != 0xA5 || bytes[at + 1] != 0x5A) {
            ++at;
            continue;
        }
        const size_t length = bytes[at + 2] & 0x1F;
        if (size - at < length + 3)
            break;
        unsigned sum = 0;
        for (size_t i = 2; i < length + 2; ++i)
            sum += bytes[at + i];
        if (length > 0 && static_cast<BYTE>(sum) == bytes[at + length + 2]) {
            ++good;
            at += length + 3;
        } else {
            at += 2;
        }
    }
    return at;
}

// The pseudo-terminal's own rate: the burst read in bulk by a plain single-threaded reader.
// Returns frames a second, 0 when frames were lost.
double rawThroughput(size_t frames) {
    modulesim::ModuleSimulator sim(Session::makeOptions());
    std::string error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 0;
    }
    const int fd = ::open(sim.portPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        std::fprintf(stderr, "cannot open %s\n", sim.portPath().c_str());
        return 0;
    }
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    if (!sim.waitForPeer(seconds(5))) {
        ::close(fd);
        return 0;
    }
    const double cpuBefore = processCpuSeconds();
    std::thread producer([&] { sim.emitBurst(frames); });
    std::vector<BYTE> buffer(1 << 16);
    size_t held = 0, good = 0;
    const auto start = steady_clock::now();
    auto lastProgress = start;
    while (good < frames && steady_clock::now() - lastProgress < seconds(5)) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::read(fd, buffer.data() + held, buffer.size() - held);
        if (n <= 0)
            continue;
        held += static_cast<size_t>(n);
        const size_t used = countFrames(buffer.data(), held, good);
        std::memmove(buffer.data(), buffer.data() + used, held - used);
        held -= used;
        lastProgress = steady_clock::now();
    }
    const double elapsed = duration<double>(steady_clock::now() - start).count();
    producer.join();
    const double cpu = processCpuSeconds() - cpuBefore;
    ::close(fd);
    const double rate = static_cast<double>(good) / elapsed;
    std::printf("raw pseudo-terminal reader: %zu frames sent, %zu good, %zu lost, %.3f s, "
                "%.0f frames/s, CPU %.2f us/frame (simulator included)\n",
                frames, good, frames - good, elapsed, rate,
                cpu * 1e6 / static_cast<double>(frames));
    return good == frames ? rate : 0;
}

// Serves a prepared byte stream at once, as fast as it is asked for; silent at its end.
class MemoryDevice final : public CDeviceBase {
public:
    explicit MemoryDevice(std::vector<BYTE> bytes) : m_bytes(std::move(bytes)) {}

    BOOL FormatErrorMsg(UINT, std::string& text) override {
        text = "There was a timeout during operation";
        return TRUE;
    }
    BOOL Open(const std::string&, CParamList*) override { return TRUE; }
    BOOL Close() override { return TRUE; }
    BOOL EnumParam(CParamList*) override { return TRUE; }
    BOOL EnumPorts(CStringArray&) override { return TRUE; }
    BOOL Send(const BYTE*, DWORD) override { return TRUE; }
    BOOL Receive(BYTE* data, DWORD count, DWORD* received) override {
        return ReceiveAvailable(data, count, count, received);
    }
    BOOL ReceiveAvailable(BYTE* data, DWORD minimum, DWORD capacity, DWORD* received) override {
        const size_t n = std::min<size_t>(capacity, m_bytes.size() - m_at);
        if (n < minimum) {
            *received = 0;
            std::this_thread::sleep_for(milliseconds(1)); // a read timeout, shortened
            SetError(302);
            return FALSE;
        }
        std::memcpy(data, m_bytes.data() + m_at, n);
        m_at += n;
        *received = static_cast<DWORD>(n);
        return TRUE;
    }
    BOOL IsFuncSupported(DWORD) override { return FALSE; }
    BOOL CallFunction(DWORD, void*) override { return FALSE; }
    BOOL IsDeviceOpen() override { return TRUE; }

private:
    std::vector<BYTE> m_bytes;
    size_t m_at = 0;
};

// The library's own ceiling: receiving thread and a draining consumer on frames that are
// all there at once.
void libraryAlone(size_t frames) {
    std::vector<BYTE> stream;
    stream.reserve(frames * 14);
    for (size_t i = 0; i < frames; ++i) {
        BYTE f[14] = {0xA5,
                      0x5A,
                      0x0B,
                      0x07,
                      static_cast<BYTE>(i >> 24),
                      static_cast<BYTE>(i >> 16),
                      static_cast<BYTE>(i >> 8),
                      static_cast<BYTE>(i),
                      0x00,
                      0xFF,
                      0xB0,
                      0x00,
                      0x00,
                      0};
        unsigned sum = 0;
        for (int k = 2; k < 13; ++k)
            sum += f[k];
        f[13] = static_cast<BYTE>(sum);
        stream.insert(stream.end(), f, f + 14);
    }
    CLinkwell link;
    link.AttachDevice(std::make_unique<MemoryDevice>(std::move(stream)));
    const double cpuBefore = processCpuSeconds();
    const auto start = steady_clock::now();
    link.StartReceivingTelegrams(nullptr, 100000000, 0x8004, 0x8003);
    size_t good = 0, received = 0;
    BasicTelegram t;
    auto lastProgress = start;
    while (received < frames && steady_clock::now() - lastProgress < seconds(5)) {
        if (link.GetTelegramFromBuffer(&t, nullptr)) {
            ++received;
            good += t.m_errorCode == 600 ? 1 : 0;
            lastProgress = steady_clock::now();
        } else {
            std::this_thread::sleep_for(milliseconds(1));
        }
    }
    const double elapsed = duration<double>(steady_clock::now() - start).count();
    const double cpu = processCpuSeconds() - cpuBefore;
    link.StopReceivingTelegrams(TRUE);
    std::printf("library alone (frames from memory): %zu frames, %zu good, %.3f s, %.0f frames/s, "
                "CPU %.3f us/frame\n",
                frames, good, elapsed, static_cast<double>(received) / elapsed,
                cpu * 1e6 / static_cast<double>(frames));
}

int throughput(size_t frames, double rawRate) {
    Session s;
    if (!s.open())
        return 1;
    const double cpuBefore = processCpuSeconds();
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
            // Like the monitor's poll timer, only faster: the buffer is far larger than
            // what arrives meanwhile, and waking more often only burns CPU.
            std::this_thread::sleep_for(milliseconds(1));
        }
    }
    const double elapsed = duration<double>(steady_clock::now() - start).count();
    producer.join();
    const double cpu = processCpuSeconds() - cpuBefore;
    s.link.StopReceivingTelegrams(TRUE);
    const double rate = static_cast<double>(received) / elapsed;
    std::printf("throughput: %zu frames sent, %zu received (%zu good), %zu lost, %.3f s, "
                "%.0f frames/s, CPU %.2f us/frame (simulator included)\n",
                frames, received, good, frames - good, elapsed, rate,
                cpu * 1e6 / static_cast<double>(frames));
    if (rawRate > 0)
        std::printf("library / raw pseudo-terminal reader: %.2f (target at least 0.50)\n",
                    rate / rawRate);
    return good == frames ? 0 : 2;
}

int latency(size_t frames, double rate) {
    Session s;
    if (!s.open())
        return 1;
    const auto systemMinusSteady =
        system_clock::now().time_since_epoch() - steady_clock::now().time_since_epoch();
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
    auto pct = [&](double p) {
        return delays[std::min(delays.size() - 1,
                               static_cast<size_t>(p * static_cast<double>(delays.size())))];
    };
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
    const double rawRate = rawThroughput(frames);
    const int a = throughput(frames, rawRate);
    libraryAlone(frames);
    const int b = latency(latencyFrames, rate);
    return a != 0 ? a : b;
}
