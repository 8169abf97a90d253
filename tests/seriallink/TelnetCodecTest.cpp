// The Telnet end of the network back ends: payload escaping both ways, the opening
// negotiation between a client and a server end, COM-PORT-OPTION messages, and input
// split at any point or malformed.

#include "linkwell/TelnetCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// The standard Telnet command byte values, written out so the tests can build wire bytes by hand.
constexpr BYTE IAC = 255, DONT = 254, DO = 253, WILL = 251, SB = 250, SE = 240;

// Hands what each end queued to the other until neither has anything left.
void Exchange(CTelnetCodec& a, CTelnetCodec& b, Bytes& payloadA, Bytes& payloadB) {
    // Each round passes a's output to b and then b's answer back to a in the same round; ten
    // rounds bound the loop should the two ends keep answering each other.
    for (int round = 0; round < 10 && (a.HasOutput() || b.HasOutput()); ++round) {
        Bytes wire;
        a.TakeOutput(wire);
        b.Decode(wire.data(), wire.size(), payloadB);
        wire.clear();
        b.TakeOutput(wire);
        a.Decode(wire.data(), wire.size(), payloadA);
    }
}

TEST(TelnetCodec, EscapesAndUnescapesTheByteFF) {
    struct Case {
        Bytes payload;
        Bytes wire;
    };
    // Only 0xFF changes on the wire, doubled to IAC IAC; carriage return and NUL pass through
    // untouched, as the last case shows.
    const Case cases[] = {
        {{0xA5, 0x5A, 0x0B}, {0xA5, 0x5A, 0x0B}},
        {{0xFF}, {IAC, IAC}},
        {{0x01, 0xFF, 0xFF, 0x02}, {0x01, IAC, IAC, IAC, IAC, 0x02}},
        {{0x0D, 0x00, 0x0D, 0x0A, 0xFF}, {0x0D, 0x00, 0x0D, 0x0A, IAC, IAC}},
    };
    for (const Case& c : cases) {
        CTelnetCodec sender(CTelnetCodec::Role::Server);
        sender.Encode(c.payload.data(), c.payload.size());
        Bytes wire;
        sender.TakeOutput(wire);
        EXPECT_EQ(wire, c.wire);

        // Split at every point, the receiver gives back the payload unchanged.
        for (size_t cut = 0; cut <= wire.size(); ++cut) {
            CTelnetCodec receiver(CTelnetCodec::Role::Client);
            Bytes payload;
            // Cuts run from 0 to the full size, so empty halves and a cut between the two bytes of
            // a doubled IAC are decoded too; the codec must carry an unfinished escape across
            // calls.
            receiver.Decode(wire.data(), cut, payload);
            receiver.Decode(wire.data() + cut, wire.size() - cut, payload);
            EXPECT_EQ(payload, c.payload) << "cut at " << cut;
        }
    }
}

TEST(TelnetCodec, ClientAndServerAgreeOnTheComPortOption) {
    CTelnetCodec client(CTelnetCodec::Role::Client);
    CTelnetCodec server(CTelnetCodec::Role::Server);
    client.Start();
    server.Start();
    // Start queues the offer, so the client stays Pending until the server's answer is decoded.
    EXPECT_EQ(client.GetComPortState(), CTelnetCodec::ComPortState::Pending);
    Bytes atClient, atServer;
    Exchange(client, server, atClient, atServer);
    EXPECT_EQ(client.GetComPortState(), CTelnetCodec::ComPortState::Accepted);
    EXPECT_EQ(server.GetComPortState(), CTelnetCodec::ComPortState::Accepted);
    EXPECT_TRUE(atClient.empty()); // negotiation is no payload
    EXPECT_TRUE(atServer.empty());
    EXPECT_EQ(client.ProtocolErrors(), 0u);

    // A value holding 0xFF survives the sub-negotiation's escaping.
    client.SendComPort(comport::kSetBaudRate, {0x00, 0x01, 0xC2, 0xFF});
    // Payload queued after the COM-PORT message reaches the server as payload, apart from the
    // message, with its 0xFF unescaped.
    const BYTE data[] = {0xFF, 0x42};
    client.Encode(data, sizeof data);
    Exchange(client, server, atClient, atServer);
    const auto messages = server.TakeComPortMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].command, comport::kSetBaudRate);
    EXPECT_EQ(messages[0].value, (Bytes{0x00, 0x01, 0xC2, 0xFF}));
    EXPECT_EQ(atServer, (Bytes{0xFF, 0x42}));
    // TakeComPortMessages empties the list, so a second call finds nothing.
    EXPECT_TRUE(server.TakeComPortMessages().empty());
}

TEST(TelnetCodec, ServerThatRefusesIsSeen) {
    CTelnetCodec client(CTelnetCodec::Role::Client);
    client.Start();
    Bytes opening;
    client.TakeOutput(opening);
    // The client's opening must contain IAC WILL for the option; a DONT answer to it marks the
    // option Refused and yields no payload.
    const Bytes offer = {IAC, WILL, comport::kOption};
    EXPECT_NE(std::search(opening.begin(), opening.end(), offer.begin(), offer.end()),
              opening.end());
    const Bytes refusal = {IAC, DONT, comport::kOption};
    Bytes payload;
    client.Decode(refusal.data(), refusal.size(), payload);
    EXPECT_EQ(client.GetComPortState(), CTelnetCodec::ComPortState::Refused);
    EXPECT_TRUE(payload.empty());
}

TEST(TelnetCodec, ServerAnswersAreKeptBoundedAndPayloadAroundThemStays) {
    CTelnetCodec client(CTelnetCodec::Role::Client);
    Bytes stream = {0x01};
    // kMaxKeptMessages + 10 server answers, each numbered by its last value byte i, sit between
    // payload bytes 0x01 and 0x02.
    for (size_t i = 0; i < CTelnetCodec::kMaxKeptMessages + 10; ++i) {
        const Bytes answer = {IAC, SB,   comport::kOption,     101, 0,
                              0,   0x25, static_cast<BYTE>(i), IAC, SE};
        stream.insert(stream.end(), answer.begin(), answer.end());
    }
    stream.push_back(0x02);
    Bytes payload;
    client.Decode(stream.data(), stream.size(), payload);
    EXPECT_EQ(payload, (Bytes{0x01, 0x02}));
    const auto messages = client.TakeComPortMessages();
    ASSERT_EQ(messages.size(), CTelnetCodec::kMaxKeptMessages);
    // The last message kept is the last one sent (number kMaxKeptMessages + 9), so the ten dropped
    // are not the newest.
    EXPECT_EQ(messages.back().value.back(), static_cast<BYTE>(CTelnetCodec::kMaxKeptMessages + 9));
}

TEST(TelnetCodec, MalformedSequencesAreSkippedNotFatal) {
    const Bytes cases[] = {
        {IAC, SE, 0x10},                        // end of a sub-negotiation that never began
        {IAC, SB, comport::kOption, IAC, 0x10}, // a command inside a sub-negotiation
        {IAC, 0x10, 0x11},                      // unknown command
        {IAC, DO},                              // cut off
    };
    for (const Bytes& input : cases) {
        CTelnetCodec client(CTelnetCodec::Role::Client);
        Bytes payload;
        client.Decode(input.data(), input.size(), payload);
        // 0x41, an escaped 0xFF and 0x42 follow each broken input; a cut-off IAC DO may take 0x41
        // as its option byte, which is why only two payload bytes are required.
        const BYTE after[] = {0x41, 0xFF, 0xFF, 0x42};
        client.Decode(after, sizeof after, payload);
        // Whatever the broken part cost, the codec keeps decoding what follows.
        ASSERT_GE(payload.size(), 2u);
        EXPECT_EQ(payload.back(), 0x42);
    }
}

} // namespace
