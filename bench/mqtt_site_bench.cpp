// Measures a site on a broker (mosquitto started here on 127.0.0.1, as the tests do):
//  1. the memory of a publisher while the broker is away, at one line's rate
//     (2,000 telegrams a second) until its outbound queue bound, and beyond it;
//  2. telegrams a second from publishing receivers through the broker to one subscriber
//     that decodes them (target: 50,000 a second, 25 receivers at the serial line limit),
//     with the time from publishing to the subscriber and the CPU time of each side.
// Usage: bench_mqtt_site [telegrams=200000] [receivers=4] [queue-bound=10000] [rate=0]
//                        ['broker setting; ...']
// rate: telegrams a second each receiver offers (0: as fast as they are taken); for example
// 200000 25 10000 2000 offers 25 serial lines at their limit. The last argument adds lines
// (separated by ';') to the broker's configuration, e.g. 'max_queued_messages 1000' (its
// default) to see what a viewer that falls behind loses with it.

#include "linkwell/BasicTelegram.h"
#include "linkwell/LocalTime.h"
#include "site/broker/SitePublisher.h"
#include "site/broker/SiteSubscriber.h"
#include "site/payload/SitePayloadCodec.h"
#include "site/testing/TestBroker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <pthread.h>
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

// Bytes the allocator has handed out and not taken back.
double HeapInUse() {
    return double(mallinfo2().uordblks);
}

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

site::ConnectionOptions Connection(const site::TestBroker& broker,
                                   const std::string& clientId = {}) {
    site::ConnectionOptions options;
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

// Per receiver, when each of its telegrams was published (by sequence number), for the
// time it takes to the subscriber.
class SendTimes {
public:
    SendTimes(int receivers, long each) : m_each(each) {
        for (int r = 0; r < receivers; ++r)
            m_times.push_back(std::make_unique<std::atomic<std::int64_t>[]>(size_t(each) + 1));
    }
    void Mark(int receiver, long sequence) {
        m_times[size_t(receiver)][size_t(sequence)].store(Now(), std::memory_order_release);
    }
    // Microseconds since the telegram was published, or -1 for an unknown one.
    double Since(int receiver, std::uint64_t sequence) const {
        if (receiver < 0 || size_t(receiver) >= m_times.size() || sequence == 0 ||
            sequence > std::uint64_t(m_each))
            return -1;
        const std::int64_t sent =
            m_times[size_t(receiver)][size_t(sequence)].load(std::memory_order_acquire);
        return sent == 0 ? -1 : double(Now() - sent) / 1e3;
    }

private:
    static std::int64_t Now() {
        return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    }
    long m_each;
    std::vector<std::unique_ptr<std::atomic<std::int64_t>[]>> m_times;
};

double Percentile(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty())
        return 0;
    return sorted[std::min(sorted.size() - 1, size_t(fraction * double(sorted.size())))];
}

// CPU seconds of the thread behind `clock` (0 when there is none).
double ThreadCpuSeconds(clockid_t clock) {
    timespec spent{};
    if (clock_gettime(clock, &spent) != 0)
        return 0;
    return double(spent.tv_sec) + double(spent.tv_nsec) / 1e9;
}

// What the payload codec costs a telegram on each side, without the broker.
void CodecCost(const std::vector<BasicTelegram>& telegrams, double* encode, double* decode) {
    constexpr long kRounds = 20000;
    std::vector<std::string> payloads(kRounds);
    site::SiteTelegram message;
    std::string error;
    // The second round counts: the first pays for the memory the payloads take.
    for (int round = 0; round < 2; ++round) {
        auto begin = steady_clock::now();
        for (long n = 0; n < kRounds; ++n)
            payloads[size_t(n)] = site::CSitePayloadCodec::EncodeTelegram(
                site::SiteTelegram{"receiver-0",
                                   std::uint64_t(n + 1),
                                   telegrams[size_t(n) % telegrams.size()],
                                   {},
                                   std::nullopt});
        *encode = duration<double, std::micro>(steady_clock::now() - begin).count() / kRounds;
        begin = steady_clock::now();
        for (const std::string& payload : payloads)
            if (!site::CSitePayloadCodec::DecodeTelegram(payload, &message, &error))
                std::fprintf(stderr, "codec: %s\n", error.c_str());
        *decode = duration<double, std::micro>(steady_clock::now() - begin).count() / kRounds;
    }
}

// `receivers` publishers, each offering `each` telegrams (at `rate` a second each, or as
// fast as they are taken when 0), into one subscriber.
bool Throughput(site::TestBroker& broker, long total, int receivers, long rate) {
    const long each = total / receivers;
    SendTimes sendTimes(receivers, each);
    std::atomic<long> received{0};
    std::atomic<long> logLines{0};
    std::vector<double> latencies; // only the subscriber's thread touches it until the end
    latencies.reserve(size_t(each * receivers));
    std::atomic<bool> haveClock{false};
    clockid_t subscriberClock{};
    double subscriberCpuAtFirst = 0;
    site::SubscriberHandlers handlers;
    handlers.telegram = [&](const site::SiteTelegram& message) {
        if (!haveClock.load(std::memory_order_relaxed) &&
            pthread_getcpuclockid(pthread_self(), &subscriberClock) == 0) {
            subscriberCpuAtFirst = ThreadCpuSeconds(subscriberClock);
            haveClock = true;
        }
        // "receiver-<n>"
        const size_t dash = message.receiver.rfind('-');
        const int receiver =
            dash == std::string::npos ? -1 : std::atoi(message.receiver.c_str() + dash + 1);
        const double since = sendTimes.Since(receiver, message.sequence);
        if (since >= 0)
            latencies.push_back(since);
        received.fetch_add(1, std::memory_order_release);
    };
    handlers.log = [&](const std::string& line) {
        if (++logLines <= 5)
            std::fprintf(stderr, "  subscriber: %s\n", line.c_str());
    };
    site::CSiteSubscriber subscriber(handlers);
    std::string error;
    if (!subscriber.Start(Connection(broker, "bench-view"), &error) ||
        !WaitFor([&] { return subscriber.Counters().connected; }, seconds(10))) {
        std::fprintf(stderr, "subscriber: %s\n", error.c_str());
        return false;
    }
    std::vector<std::unique_ptr<site::CSitePublisher>> publishers;
    for (int r = 0; r < receivers; ++r) {
        site::PublisherOptions options;
        options.connection = Connection(broker);
        options.receiver = "receiver-" + std::to_string(r);
        options.queueLimit = 20000;
        publishers.push_back(std::make_unique<site::CSitePublisher>(options, nullptr));
        if (!publishers.back()->Start(&error) ||
            !WaitFor([&] { return publishers.back()->Counters().connected; }, seconds(10))) {
            std::fprintf(stderr, "publisher: %s\n", error.c_str());
            return false;
        }
    }
    // The subscriptions are in place before the first telegram.
    std::this_thread::sleep_for(milliseconds(300));
    // Telegrams built beforehand: the figure is the way through the broker, not the module.
    std::vector<BasicTelegram> telegrams;
    for (DWORD n = 0; n < 64; ++n)
        telegrams.push_back(Telegram(0x01800000u + n, n));

    double encodeMicroseconds = 0;
    double decodeMicroseconds = 0;
    CodecCost(telegrams, &encodeMicroseconds, &decodeMicroseconds);

    const double ownCpu = OwnCpuSeconds();
    const double brokerCpu = ProcessCpuSeconds(broker.Pid());
    const auto start = steady_clock::now();
    std::vector<std::thread> threads;
    std::atomic<long> dropped{0};
    // Offered in blocks every 10 ms: a line's telegrams come in bursts too, and one wake per
    // telegram would measure the sleeping.
    const long perBlock = rate > 0 ? std::max(1L, rate / 100) : each;
    const auto blockTime = rate > 0 ? duration_cast<steady_clock::duration>(
                                          duration<double>(double(perBlock) / double(rate)))
                                    : steady_clock::duration::zero();
    for (int r = 0; r < receivers; ++r)
        threads.emplace_back([&, r] {
            site::CSitePublisher& publisher = *publishers[size_t(r)];
            auto next = start;
            for (long n = 0; n < each; ++n) {
                if (rate > 0 && n % perBlock == 0) {
                    std::this_thread::sleep_until(next);
                    next += blockTime;
                }
                // Keep below the bound: this measures delivery, not dropping.
                while (publisher.Counters().queued > 15000)
                    std::this_thread::sleep_for(microseconds(200));
                sendTimes.Mark(r, n + 1);
                if (publisher.Publish(telegrams[size_t(n) % telegrams.size()]) !=
                    site::CSitePublisher::Outcome::Published)
                    ++dropped;
            }
        });
    for (std::thread& t : threads)
        t.join();
    const long expected = each * receivers;
    const bool all = WaitFor([&] { return received >= expected; }, seconds(120));
    const double elapsed = duration<double>(steady_clock::now() - start).count();
    const double own = OwnCpuSeconds() - ownCpu;
    const double brokers = ProcessCpuSeconds(broker.Pid()) - brokerCpu;
    const double subscribers =
        haveClock ? ThreadCpuSeconds(subscriberClock) - subscriberCpuAtFirst : 0.0;
    const long got = std::max(received.load(std::memory_order_acquire), 1L);
    const site::SubscriberCounters counters = subscriber.Counters();
    // Stopped before the latencies are read: a late telegram would otherwise still add one.
    for (auto& publisher : publishers)
        publisher->Stop();
    subscriber.Stop();

    char offered[64] = "as fast as taken";
    if (rate > 0)
        std::snprintf(offered, sizeof offered, "%ld/s each, %ld/s in all", rate, rate * receivers);
    std::printf("broker loopback, %d receivers offering %ld telegrams (%s):\n", receivers, expected,
                offered);
    std::printf("  codec alone (one thread): encoding %.1f us, decoding %.1f us a telegram\n",
                encodeMicroseconds, decodeMicroseconds);
    std::printf("  delivered %ld in %.2f s: %.0f telegrams/s (target 50000); lost %ld, "
                "duplicates %llu, dropped by publishers %ld%s\n",
                received.load(), elapsed, double(received.load()) / elapsed,
                expected - received.load(), static_cast<unsigned long long>(counters.duplicates),
                dropped.load(), all ? "" : " INCOMPLETE");
    std::sort(latencies.begin(), latencies.end());
    std::printf("  publish to subscriber: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                Percentile(latencies, 0.50) / 1e3, Percentile(latencies, 0.99) / 1e3,
                latencies.empty() ? 0.0 : latencies.back() / 1e3);
    // On a shared machine the wall clock says little; the CPU time a telegram costs does.
    std::printf("  CPU per telegram: broker %.1f us, subscriber %.1f us, publishers %.1f us; "
                "the broker alone on one core would carry %.0f telegrams/s\n",
                brokers * 1e6 / double(got), subscribers * 1e6 / double(got),
                (own - subscribers) * 1e6 / double(got), double(got) / std::max(brokers, 1e-9));
    if (logLines > 0)
        std::printf("  subscriber log lines %ld\n", logLines.load());
    return all && dropped == 0 && received == expected && counters.duplicates == 0;
}

bool MemoryWhileAway(site::TestBroker& broker, size_t bound) {
    site::PublisherOptions options;
    options.connection = Connection(broker);
    options.receiver = "away";
    options.queueLimit = bound;
    long logLines = 0;
    site::CSitePublisher publisher(options, [&](const std::string&) { ++logLines; });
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
    const double heapBefore = HeapInUse();
    // One serial line's rate: 2,000 telegrams a second, until the bound and one second on.
    const auto interval = microseconds(500);
    auto next = steady_clock::now();
    size_t sent = 0;
    long atBound = 0;
    double heapAtBound = 0;
    while (sent < bound + 2000) {
        publisher.Publish(telegram);
        ++sent;
        if (sent == bound) {
            atBound = ResidentKiB();
            heapAtBound = HeapInUse();
        }
        next += interval;
        std::this_thread::sleep_until(next);
    }
    const long after = ResidentKiB();
    const double heapAfter = HeapInUse();
    const auto counters = publisher.Counters();
    std::printf("publisher while the broker is away (2000 telegrams/s, bound %zu):\n", bound);
    std::printf("  resident memory %ld KiB before, %ld KiB at the bound (+%ld KiB, %.0f bytes a "
                "queued telegram), %ld KiB one second later\n",
                before, atBound, atBound - before,
                double(atBound - before) * 1024.0 / double(bound), after);
    std::printf("  heap in use: +%.0f bytes a queued telegram up to the bound, %+.0f KiB in the "
                "second beyond it\n",
                (heapAtBound - heapBefore) / double(bound), (heapAfter - heapAtBound) / 1024.0);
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
    const long rate = argc > 4 ? std::atol(argv[4]) : 0;
    if (total <= 0 || receivers <= 0 || bound == 0 || rate < 0) {
        std::fprintf(stderr,
                     "usage: bench_mqtt_site [telegrams] [receivers] [queue-bound] [rate]\n");
        return 2;
    }
    // The broker as a site runs it: no log line per message.
    site::TestBroker::Options brokerOptions;
    brokerOptions.logEveryMessage = false;
    brokerOptions.extraConfiguration = argc > 5 ? argv[5] : "";
    std::replace(brokerOptions.extraConfiguration.begin(), brokerOptions.extraConfiguration.end(),
                 ';', '\n');
    site::TestBroker broker(brokerOptions);
    if (!broker.Start()) {
        std::fprintf(stderr, "the broker did not start:\n%s\n", broker.Log().c_str());
        return 1;
    }
    // Memory first: after the throughput run the allocator would reuse what it freed.
    const bool memory = MemoryWhileAway(broker, bound);
    if (!broker.Start()) {
        std::fprintf(stderr, "the broker did not start again:\n%s\n", broker.Log().c_str());
        return 1;
    }
    const bool throughput = Throughput(broker, total, receivers, rate);
    return throughput && memory ? 0 : 1;
}
