// Measures a site on a broker (mosquitto started here on 127.0.0.1, as the tests do):
//  1. telegrams a second from publishing receivers through the broker to one subscriber
//     that decodes them (target: 50,000 a second, 25 receivers at the serial line limit);
//  2. the memory of a publisher while the broker is away, at one line's rate
//     (2,000 telegrams a second) until its outbound queue bound, and beyond it.
// Usage: bench_mqtt_site [telegrams=200000] [receivers=4] [queue-bound=10000]

#include "SitePublisher.h"
#include "SiteSubscriber.h"
#include "TestBroker.h"
#include "linkwell/BasicTelegram.h"
#include "linkwell/LocalTime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace std::chrono;
using TelegramStructure::BasicTelegram;

namespace {

constexpr const char* kSite = "bench";

BasicTelegram Telegram(DWORD id, DWORD data) {
    BasicTelegram t;
    const BYTE frame[] = {0xA5,
                          0x5A,
                          0x0B,
                          0x07,
                          static_cast<BYTE>(data >> 24),
                          static_cast<BYTE>(data >> 16),
                          static_cast<BYTE>(data >> 8),
                          static_cast<BYTE>(data),
                          static_cast<BYTE>(id >> 24),
                          static_cast<BYTE>(id >> 16),
                          static_cast<BYTE>(id >> 8),
                          static_cast<BYTE>(id),
                          0x00};
    unsigned sum = 0;
    for (size_t i = 0; i < sizeof frame; ++i) {
        t.m_serialTelegram[i] = frame[i];
        sum += i >= 2 ? frame[i] : 0u;
    }
    t.m_serialTelegram[sizeof frame] = static_cast<BYTE>(sum);
    t.m_length = 11;
    t.m_errorCode = TelegramStructure::RESULT_OK;
    t.m_time = linkwell::LocalTimeNow();
    t.decapsulateRRT();
    return t;
}

// CPU seconds (user and system) this process has used.
double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds the process `pid` has used (from /proc).
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 15 && stat >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::atof(field.c_str());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

mqttsite::ConnectionOptions Connection(const sitetest::TestBroker& broker,
                                       const std::string& clientId = {}) {
    mqttsite::ConnectionOptions options;
    options.address.host = "127.0.0.1";
    options.address.port = broker.Port();
    options.address.site = kSite;
    options.clientId = clientId;
    options.reconnectMinSeconds = 1;
    options.reconnectMaxSeconds = 1;
    options.maxInflight = 1000;
    return options;
}

template <typename Predicate> bool WaitFor(Predicate done, seconds timeout) {
    const auto deadline = steady_clock::now() + timeout;
    while (!done()) {
        if (steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(1));
    }
    return true;
}

bool Throughput(sitetest::TestBroker& broker, long total, int receivers) {
    std::atomic<long> received{0};
    std::atomic<long> rejected{0};
    mqttsite::SubscriberHandlers handlers;
    handlers.telegram = [&](const site::SiteTelegram&) { ++received; };
    handlers.log = [&](const std::string&) { ++rejected; };
    mqttsite::CSiteSubscriber subscriber(handlers);
    std::string error;
    if (!subscriber.Start(Connection(broker, "bench-view"), &error) ||
        !WaitFor([&] { return subscriber.Counters().connected; }, seconds(10))) {
        std::fprintf(stderr, "subscriber: %s\n", error.c_str());
        return false;
    }
    std::vector<std::unique_ptr<mqttsite::CSitePublisher>> publishers;
    for (int r = 0; r < receivers; ++r) {
        mqttsite::PublisherOptions options;
        options.connection = Connection(broker);
        options.receiver = "receiver-" + std::to_string(r);
        options.queueLimit = 20000;
        publishers.push_back(std::make_unique<mqttsite::CSitePublisher>(options, nullptr));
        if (!publishers.back()->Start(&error) ||
            !WaitFor([&] { return publishers.back()->Counters().connected; }, seconds(10))) {
            std::fprintf(stderr, "publisher: %s\n", error.c_str());
            return false;
        }
    }
    // Telegrams built beforehand: the figure is the way through the broker, not the module.
    std::vector<BasicTelegram> telegrams;
    for (DWORD n = 0; n < 64; ++n)
        telegrams.push_back(Telegram(0x01800000u + n, n));

    const long each = total / receivers;
    const double ownCpu = OwnCpuSeconds();
    const double brokerCpu = ProcessCpuSeconds(broker.Pid());
    const auto start = steady_clock::now();
    std::vector<std::thread> threads;
    std::atomic<long> dropped{0};
    for (int r = 0; r < receivers; ++r)
        threads.emplace_back([&, r] {
            mqttsite::CSitePublisher& publisher = *publishers[r];
            for (long n = 0; n < each; ++n) {
                // Keep below the bound: this measures delivery, not dropping.
                while (publisher.Counters().queued > 15000)
                    std::this_thread::sleep_for(microseconds(200));
                if (publisher.Publish(telegrams[n % telegrams.size()]) !=
                    mqttsite::CSitePublisher::Outcome::Published)
                    ++dropped;
            }
        });
    for (std::thread& t : threads)
        t.join();
    const bool all = WaitFor([&] { return received >= each * receivers; }, seconds(120));
    const double elapsed = duration<double>(steady_clock::now() - start).count();
    std::printf("broker loopback: %ld telegrams from %d receivers in %.2f s: %.0f telegrams/s "
                "(target 50000)%s\n",
                received.load(), receivers, elapsed, double(received.load()) / elapsed,
                all ? "" : " INCOMPLETE");
    // On a shared machine the wall clock says little; the CPU time a telegram costs does.
    const double own = OwnCpuSeconds() - ownCpu;
    const double brokers = ProcessCpuSeconds(broker.Pid()) - brokerCpu;
    std::printf("  CPU per telegram: %.1f us in publishers and subscriber, %.1f us in the broker; "
                "one core each would carry %.0f telegrams/s\n",
                own * 1e6 / double(received.load()), brokers * 1e6 / double(received.load()),
                double(received.load()) / std::max(own, brokers));
    std::printf("  dropped %ld, subscriber log lines %ld\n", dropped.load(), rejected.load());
    for (auto& publisher : publishers)
        publisher->Stop();
    subscriber.Stop();
    return all && dropped == 0;
}

bool MemoryWhileAway(sitetest::TestBroker& broker, size_t bound) {
    mqttsite::PublisherOptions options;
    options.connection = Connection(broker);
    options.receiver = "away";
    options.queueLimit = bound;
    long logLines = 0;
    mqttsite::CSitePublisher publisher(options, [&](const std::string&) { ++logLines; });
    std::string error;
    if (!publisher.Start(&error) ||
        !WaitFor([&] { return publisher.Counters().connected; }, seconds(10))) {
        std::fprintf(stderr, "publisher: %s\n", error.c_str());
        return false;
    }
    broker.Stop();
    WaitFor([&] { return !publisher.Counters().connected; }, seconds(10));
    const BasicTelegram telegram = Telegram(0x0180A1B2, 1);
    const long before = ResidentKiB();
    // One serial line's rate: 2,000 telegrams a second, until the bound and one second on.
    const auto interval = microseconds(500);
    auto next = steady_clock::now();
    size_t sent = 0;
    long atBound = 0;
    while (sent < bound + 2000) {
        publisher.Publish(telegram);
        ++sent;
        if (sent == bound)
            atBound = ResidentKiB();
        next += interval;
        std::this_thread::sleep_until(next);
    }
    const long after = ResidentKiB();
    const auto counters = publisher.Counters();
    std::printf("publisher while the broker is away (2000 telegrams/s, bound %zu):\n", bound);
    std::printf("  resident memory %ld KiB before, %ld KiB at the bound (+%ld KiB, %.0f bytes a "
                "queued telegram), %ld KiB one second later\n",
                before, atBound, atBound - before,
                double(atBound - before) * 1024.0 / double(bound), after);
    std::printf("  queued %llu, dropped %llu (expected %zu), log lines %ld\n",
                static_cast<unsigned long long>(counters.queued),
                static_cast<unsigned long long>(counters.dropped), sent - bound, logLines);
    publisher.Stop(milliseconds(0));
    return counters.dropped == sent - bound;
}

} // namespace

int main(int argc, char** argv) {
    const long total = argc > 1 ? std::atol(argv[1]) : 200000;
    const int receivers = argc > 2 ? std::atoi(argv[2]) : 4;
    const size_t bound = argc > 3 ? static_cast<size_t>(std::atol(argv[3])) : 10000;
    if (total <= 0 || receivers <= 0 || bound == 0) {
        std::fprintf(stderr, "usage: bench_mqtt_site [telegrams] [receivers] [queue-bound]\n");
        return 2;
    }
    sitetest::TestBroker broker;
    if (!broker.Start()) {
        std::fprintf(stderr, "the broker did not start:\n%s\n", broker.Log().c_str());
        return 1;
    }
    const bool throughput = Throughput(broker, total, receivers);
    const bool memory = MemoryWhileAway(broker, bound);
    return throughput && memory ? 0 : 1;
}
