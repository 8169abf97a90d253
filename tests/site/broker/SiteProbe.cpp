// A receiver in a process of its own for the tests: publishes one telegram to the site
// named on the command line, then waits to be killed (so that the broker's last will shows).

#include "linkwell/LocalTime.h"
#include "site/broker/BrokerAddress.h"
#include "site/broker/SitePublisher.h"

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: site_probe URL RECEIVER\n");
        return 2;
    }
    std::string error;
    const auto address = site::CBrokerAddress::Parse(argv[1], &error);
    if (!address) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    site::PublisherOptions options;
    options.connection.address = *address;
    options.connection.reconnectMaxSeconds = 1;
    options.receiver = argv[2];
    site::CSitePublisher publisher(
        options, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    if (!publisher.Start(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    TelegramStructure::BasicTelegram telegram;
    const BYTE frame[] = {0xA5, 0x5A, 0x0B, 0x07, 1, 2, 3, 4, 0x01, 0x80, 0xA1, 0xB2, 0x00};
    unsigned sum = 0;
    for (size_t i = 0; i < sizeof frame; ++i) {
        telegram.m_serialTelegram[i] = frame[i];
        sum += i >= 2 ? frame[i] : 0u;
    }
    telegram.m_serialTelegram[sizeof frame] = static_cast<BYTE>(sum);
    telegram.m_length = 11;
    telegram.m_errorCode = TelegramStructure::RESULT_OK;
    telegram.m_time = linkwell::LocalTimeNow();
    telegram.decapsulateRRT();
    // Wait for the connection, so that the telegram goes out at once.
    while (!publisher.Counters().connected)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    publisher.Publish(telegram);
    while (true)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}
