// The ceiling of the broker itself on this machine: plain libmosquitto publishers and one
// subscriber, no site code, no JSON (payloads of a site telegram's size, built beforehand).
// What the site path reaches can be set against it to tell which side limits.
// Usage: bench_mqtt_broker [messages=200000] [publishers=4] [qos=1] [payload-bytes=330]
//                          [inflight=1000] [nodelay=0] ['broker setting; ...']
// nodelay 1 switches Nagle's algorithm off in clients and broker; the last argument adds
// lines (separated by ';') to the broker's configuration.

#include "site/testing/TestBroker.h"

#include <mosquitto.h>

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

namespace {

// Sums user and system CPU time over all threads of this process; seconds and microseconds are
// added separately, so a microsecond sum above one million still divides out correctly.
double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Adds fields 14 and 15 of /proc/<pid>/stat (user and system time in clock ticks) and divides by
// the ticks per second; if the file cannot be read, the loop adds nothing and 0 is returned.
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 15 && stat >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::atof(field.c_str());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// The counters are atomic because the library's network thread, started by mosquitto_loop_start,
// updates them through the callbacks while the main and publisher threads read them.
struct Client {
    mosquitto* handle = nullptr;
    std::atomic<bool> connected{false};
    std::atomic<long> acknowledged{0};
    std::atomic<long> received{0};
};

// self is the Client given to mosquitto_new; a nonzero code marks a refused connection, so Connect
// keeps waiting until its deadline.
void OnConnect(mosquitto*, void* self, int code) {
    static_cast<Client*>(self)->connected = code == 0;
}
// The library calls this when a publish completes: at the broker's acknowledgement for QoS 1, or
// once the message is sent for QoS 0; the publisher loop throttles on this count.
void OnPublish(mosquitto*, void* self, int) {
    ++static_cast<Client*>(self)->acknowledged;
}
void OnMessage(mosquitto*, void* self, const mosquitto_message*) {
    ++static_cast<Client*>(self)->received;
}

// Creates the client with clean session off and starts its network thread before connecting
// asynchronously. It then polls every 5 ms, for up to 10 s, until OnConnect sets connected. On
// failure the handle stays set, so Close can still free it.
bool Connect(Client& client, const std::string& id, int port, unsigned inflight, bool noDelay) {
    client.handle = mosquitto_new(id.c_str(), false, &client);
    if (!client.handle)
        return false;
    mosquitto_connect_callback_set(client.handle, OnConnect);
    mosquitto_publish_callback_set(client.handle, OnPublish);
    mosquitto_message_callback_set(client.handle, OnMessage);
    // This limits how many QoS 1 messages may await acknowledgement at once; further publishes
    // wait in the library's queue.
    mosquitto_max_inflight_messages_set(client.handle, inflight);
    mosquitto_int_option(client.handle, MOSQ_OPT_TCP_NODELAY, noDelay ? 1 : 0);
    if (mosquitto_loop_start(client.handle) != MOSQ_ERR_SUCCESS ||
        mosquitto_connect_async(client.handle, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
        return false;
    const auto deadline = steady_clock::now() + seconds(10);
    while (!client.connected && steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(5));
    return client.connected;
}

// Returns at once for a client without a handle. The network thread is stopped without force, so
// it finishes after the disconnect, and only then is the handle freed.
void Close(Client& client) {
    if (!client.handle)
        return;
    mosquitto_disconnect(client.handle);
    mosquitto_loop_stop(client.handle, false);
    mosquitto_destroy(client.handle);
    client.handle = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const long total = argc > 1 ? std::atol(argv[1]) : 200000;
    const int publishers = argc > 2 ? std::atoi(argv[2]) : 4;
    const int qos = argc > 3 ? std::atoi(argv[3]) : 1;
    const int payloadBytes = argc > 4 ? std::atoi(argv[4]) : 330;
    const unsigned inflight = argc > 5 ? unsigned(std::atol(argv[5])) : 1000u;
    const bool noDelay = argc > 6 && std::atoi(argv[6]) != 0;
    const std::string settings = argc > 7 ? argv[7] : "";
    std::string settingLines = settings;
    std::replace(settingLines.begin(), settingLines.end(), ';', '\n');
    // A non-numeric argument parses as 0 and is rejected here, except for inflight and nodelay,
    // which are not checked; QoS 2 is refused.
    if (total <= 0 || publishers <= 0 || qos < 0 || qos > 1 || payloadBytes <= 0) {
        std::fprintf(stderr, "usage: bench_mqtt_broker [messages] [publishers] [qos 0|1] "
                             "[payload-bytes] [inflight]\n");
        return 2;
    }
    mosquitto_lib_init();
    site::TestBroker::Options brokerOptions;
    brokerOptions.logEveryMessage = false;
    // The broker's Nagle setting comes first, then the user's lines, so 'a 1;b 2' becomes two
    // configuration lines.
    brokerOptions.extraConfiguration = (noDelay ? "set_tcp_nodelay true\n" : "") + settingLines;
    site::TestBroker broker(brokerOptions);
    if (!broker.Start()) {
        std::fprintf(stderr, "the broker did not start:\n%s\n", broker.Log().c_str());
        return 1;
    }
    Client subscriber;
    if (!Connect(subscriber, "ceiling-view", broker.Port(), inflight, noDelay) ||
        mosquitto_subscribe(subscriber.handle, nullptr, "ceiling/+/telegram", qos) !=
            MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "the subscriber did not connect\n");
        return 1;
    }
    // mosquitto_subscribe only queues the request. Without this pause, early messages could miss
    // the subscription, and received would stay short of expected until the 120 s deadline.
    std::this_thread::sleep_for(milliseconds(200)); // the subscription is in place
    std::vector<Client> clients(static_cast<size_t>(publishers));
    for (int p = 0; p < publishers; ++p)
        if (!Connect(clients[size_t(p)], "ceiling-" + std::to_string(p), broker.Port(), inflight,
                     noDelay)) {
            std::fprintf(stderr, "publisher %d did not connect\n", p);
            return 1;
        }
    const std::string payload(static_cast<size_t>(payloadBytes), 'x');
    // Integer division: 200000 messages over 3 publishers gives 66666 each, so only 199998 are
    // sent and expected.
    const long each = total / publishers;
    const double ownCpu = OwnCpuSeconds();
    const double brokerCpu = ProcessCpuSeconds(broker.Pid());
    const auto start = steady_clock::now();
    std::vector<std::thread> threads;
    for (int p = 0; p < publishers; ++p)
        threads.emplace_back([&, p] {
            Client& client = clients[size_t(p)];
            const std::string topic = "ceiling/r" + std::to_string(p) + "/telegram";
            for (long n = 0; n < each; ++n) {
                // The library queues without limit; keep its queue as short as a site's.
                while (n - client.acknowledged > 10000)
                    std::this_thread::sleep_for(microseconds(200));
                mosquitto_publish(client.handle, nullptr, topic.c_str(), payloadBytes,
                                  payload.data(), qos, false);
            }
        });
    for (std::thread& t : threads)
        t.join();
    const long expected = each * publishers;
    const auto deadline = steady_clock::now() + seconds(120);
    // Waits at most 120 s after the publishers return; any shortfall shows as "received of
    // expected" and gives exit code 1.
    while (subscriber.received < expected && steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(1));
    // The elapsed time covers both publishing and the drain to the subscriber.
    const double elapsed = duration<double>(steady_clock::now() - start).count();
    const long received = subscriber.received;
    // This includes the publisher threads and every client's network thread, the subscriber's
    // among them, so it is the CPU time of all clients together.
    const double own = OwnCpuSeconds() - ownCpu;
    const double brokers = ProcessCpuSeconds(broker.Pid()) - brokerCpu;
    std::printf("broker ceiling (plain clients, QoS %d, %d-byte payloads, inflight %u%s%s%s): "
                "%ld of %ld messages from %d publishers in %.2f s: %.0f messages/s\n",
                qos, payloadBytes, inflight, noDelay ? ", no Nagle" : "",
                settings.empty() ? "" : ", broker: ", settings.c_str(), received, expected,
                publishers, elapsed, double(received) / elapsed);
    // max(received, 1) avoids a division by zero when nothing arrived. The one-core figure is
    // received over the broker's CPU seconds: for example, 200000 messages in 2 s of broker CPU
    // gives 100000 messages/s.
    std::printf("  CPU per message: %.1f us in the clients, %.1f us in the broker; the broker "
                "on one core would carry %.0f messages/s\n",
                own * 1e6 / double(std::max(received, 1L)),
                brokers * 1e6 / double(std::max(received, 1L)),
                double(received) / std::max(brokers, 1e-9));
    for (Client& client : clients)
        Close(client);
    Close(subscriber);
    mosquitto_lib_cleanup();
    // Exits with 0 only when every expected message arrived, 1 otherwise, and 2 for bad arguments.
    return received == expected ? 0 : 1;
}
