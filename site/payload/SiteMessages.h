#pragma once
// The messages a receiver publishes for its site, as plain values: what the payload codec
// turns into JSON and back. Plain data, copied by value, no thread affinity.

#include "linkwell/BasicTelegram.h"
#include "linkwell/Types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace site {

// The payload layout version; a reader refuses any other.
inline constexpr int kSchemaVersion = 1;

// One value the profile model decoded from a telegram of a sender whose teach-in it saw.
struct DecodedValue {
    std::string name;
    double value = 0.0;
    std::string unit; // may be empty

    friend bool operator==(const DecodedValue&, const DecodedValue&) = default;
};

// Which kind of switch sent a switch (RPS) telegram, as the receiver's monitor names it:
// the choice index 1 to 4 and its product text ("#" appended for a repeated telegram).
struct SwitchChoice {
    int index = 0;
    std::string name;

    friend bool operator==(const SwitchChoice&, const SwitchChoice&) = default;
};

// One received telegram as its receiver heard it.
struct SiteTelegram {
    std::string receiver;
    // Counts the receiver's telegrams from 1 since it started publishing; lets a reader
    // skip a redelivered message and notice a gap.
    std::uint64_t sequence = 0;
    // The telegram with the receiver's time stamp (local time of the reader once decoded).
    TelegramStructure::BasicTelegram telegram;
    std::vector<DecodedValue> values;
    // For switch telegrams; published beside the fields that describe the frame.
    std::optional<SwitchChoice> choice;
};

// Whether a receiver publishes; the broker sends "offline" for it when it vanishes.
struct SiteStatus {
    std::string receiver;
    bool online = false;
    SYSTEMTIME time; // local time the status was written

    friend bool operator==(const SiteStatus&, const SiteStatus&) = default;
};

// One sender as one receiver heard it since it started publishing.
struct SenderCount {
    DWORD id = 0;
    std::uint64_t telegrams = 0;
    SYSTEMTIME last; // local time of the latest telegram

    friend bool operator==(const SenderCount&, const SenderCount&) = default;
};

// A receiver's statistics: its senders and its delivery counters.
struct SiteStatistics {
    std::string receiver;
    SYSTEMTIME time;
    std::uint64_t published = 0; // telegrams handed to the broker connection
    std::uint64_t dropped = 0;   // telegrams dropped because the outbound queue was full
    std::uint64_t queued = 0;    // telegrams waiting for the broker's acknowledgement
    std::vector<SenderCount> senders;

    friend bool operator==(const SiteStatistics&, const SiteStatistics&) = default;
};

} // namespace site
