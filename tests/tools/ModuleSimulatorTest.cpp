// The simulator through its pseudo-terminal, as the PC program sees it.

#include "modulesim/ModuleSimulator.h"

#include "modulesim/VirtualSender.h"

#include "PcPort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <unistd.h>

using namespace modulesim;
using namespace std::chrono_literals;
using testing::HasSubstr;
using testutil::PcPort;

namespace {

using Bytes = std::vector<BYTE>;

constexpr auto LONG_WAIT = 20s; // generous: the tests run on a loaded machine

// Defaults with connectSettle cut to 20 ms; each test then changes only the options it checks.
SimulatorOptions quietOptions() {
    SimulatorOptions o;
    o.connectSettle = 20ms;
    return o;
}

// start must run before connect, because connect opens the path from sim->portPath(). Members are
// destroyed in reverse order of declaration, so pc closes the port before sim is destroyed.
class SimulatorTest : public testing::Test {
protected:
    void start(SimulatorOptions options) {
        sim = std::make_unique<ModuleSimulator>(std::move(options));
        std::string error;
        ASSERT_TRUE(sim->start(&error)) << error;
        ASSERT_FALSE(sim->portPath().empty());
    }
    void connect() {
        pc = std::make_unique<PcPort>(sim->portPath());
        ASSERT_TRUE(pc->isOpen());
    }
    // Sends a command and returns the next frame that arrives.
    Bytes ask(BYTE code, const Bytes& data) {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void. If the write fails, readFrame most likely times out and returns an empty
        // frame.
        EXPECT_TRUE(pc->write(testutil::commandFrame(code, data)));
        return pc->readFrame(LONG_WAIT);
    }

    std::unique_ptr<ModuleSimulator> sim;
    std::unique_ptr<PcPort> pc;
};

// ---------------------------------------------------------------------------------------------
// Spontaneous telegrams

TEST_F(SimulatorTest, VirtualSendersEmitWellFormedTelegramsOfTheirDevices) {
    SimulatorOptions o = quietOptions();
    // Each sender has its own id, 0xA1 to 0xA5, so bySender can sort the received telegrams by
    // device.
    o.senders = {{SenderKind::Pushbutton, 0xA1, 40, 10},
                 {SenderKind::Temperature, 0xA2, 40, 10},
                 {SenderKind::Contact, 0xA3, 40, 10},
                 {SenderKind::WindowHandle, 0xA4, 40, 10},
                 {SenderKind::Repeated, 0xA5, 40, 10}};
    start(o);
    connect();

    std::map<DWORD, std::vector<TelegramStructure::BasicTelegram>> bySender;
    const auto deadline = std::chrono::steady_clock::now() + LONG_WAIT;
    // Done once every one of the five ids has at least 6 telegrams. operator[] adds empty entries
    // for ids not yet seen, which just count as too few.
    auto enough = [&] {
        for (DWORD id = 0xA1; id <= 0xA5; ++id)
            if (bySender[id].size() < 6)
                return false;
        return true;
    };
    // A one-second read that times out returns an empty frame, which is skipped; only the overall
    // deadline ends the loop early.
    while (!enough() && std::chrono::steady_clock::now() < deadline) {
        const Bytes frame = pc->readFrame(1s);
        if (frame.empty())
            continue;
        ASSERT_EQ(frame.size(), 14u);
        ASSERT_EQ(frame[2], 0x0B) << "kind 0, L = 11";
        const auto t = testutil::decodeRadio(frame);
        ASSERT_TRUE(t.m_valid) << "checksum";
        bySender[t.m_id].push_back(t);
    }
    ASSERT_TRUE(enough());

    for (const auto& t : bySender[0xA1]) {
        EXPECT_EQ(t.m_org, 5);
        EXPECT_EQ(t.m_typeName, "RPS-KBX6x");
    }
    const auto& temperature = bySender[0xA2];
    // enough() holds here, so index 0 exists. The first telegram seen after connecting must be the
    // teach-in.
    EXPECT_EQ(temperature[0].m_data, device::TEMPERATURE_TEACH_IN) << "teach-in comes first";
    for (size_t i = 1; i < temperature.size(); ++i) {
        EXPECT_EQ(temperature[i].m_org, 7);
        EXPECT_EQ(temperature[i].m_typeName, "4BS-SNV7x");
        EXPECT_EQ(temperature[i].m_data & 0x08, 0x08) << "data telegram";
    }
    for (const auto& t : bySender[0xA3])
        EXPECT_EQ(t.m_typeName, "1BS-SNV85");
    for (const auto& t : bySender[0xA4])
        EXPECT_EQ(t.m_typeName, "RPS-WHG40xx");
    const auto& repeated = bySender[0xA5];
    // Telegrams are checked in pairs (original, then repeat with the same data); an odd one left
    // at the end is skipped by i + 1 < size.
    for (size_t i = 0; i + 1 < repeated.size(); i += 2) {
        EXPECT_EQ(repeated[i].m_typeName, "RPS-KBX6x");
        EXPECT_EQ(repeated[i + 1].m_typeName, "RPS-KBX6x#");
        EXPECT_EQ(repeated[i + 1].m_data, repeated[i].m_data);
    }
}

// Each round opens a new PcPort and must see the teach-in telegram first again, so the devices
// restart whenever the port is opened.
TEST_F(SimulatorTest, ReopeningThePortStartsTheDevicesAgain) {
    SimulatorOptions o = quietOptions();
    o.senders = {{SenderKind::Temperature, 0xB1, 30, 0}};
    start(o);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        connect();
        ASSERT_TRUE(sim->waitForPeer(LONG_WAIT));
        const Bytes first = pc->readFrame(LONG_WAIT);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(testutil::decodeRadio(first).m_data, device::TEMPERATURE_TEACH_IN);
        // Leaves unread telegrams behind: they must not reach the next opener.
        pc.reset();
        // Wait until the simulator has seen the port close.
        const auto deadline = std::chrono::steady_clock::now() + LONG_WAIT;
        // waitForPeer(0ms) only polls. The loop sleeps until the simulator stops reporting the
        // peer or the deadline passes, so the next round's connect is a fresh open.
        while (sim->waitForPeer(0ms) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
    }
}

// In this mode frames are 15 bytes: L = 12, status at byte 12, subtelegram count at byte 13 (1 to
// 3), checksum at byte 14.
TEST_F(SimulatorTest, ReceiverModeFramesCarryStatusThenSubtelegramCount) {
    SimulatorOptions o = quietOptions();
    o.mode = ModuleMode::ReceiverWithSubtelegrams;
    o.senders = {{SenderKind::Pushbutton, 0x00C0FFEE, 20, 0}};
    start(o);
    connect();
    std::set<int> counts;
    for (int i = 0; i < 20; ++i) {
        const Bytes f = pc->readFrame(LONG_WAIT);
        ASSERT_EQ(f.size(), 15u);
        EXPECT_EQ(f[2], 0x0C) << "kind 0, L = 12";
        EXPECT_EQ(f[12], 0x30) << "status at byte 12";
        EXPECT_GE(f[13], 1);
        EXPECT_LE(f[13], 3);
        counts.insert(f[13]);
        EXPECT_TRUE(testutil::checksumRight(f));
        const auto t = testutil::decodeRadio(f);
        EXPECT_TRUE(t.m_valid);
        EXPECT_EQ(t.m_id, 0x00C0FFEEu);
    }
    EXPECT_GT(counts.size(), 1u) << "subtelegram counts vary";

    // This receiver cannot transmit: it records commands but answers none.
    ASSERT_TRUE(pc->write(testutil::commandFrame(0x58, Bytes(9, 0))));
    // Waiting until the simulator has recorded the command makes the next ten frames a real check
    // that no answer came back.
    ASSERT_TRUE(sim->waitForFrames(1, LONG_WAIT));
    for (int i = 0; i < 10; ++i) {
        const Bytes f = pc->readFrame(LONG_WAIT);
        ASSERT_EQ(f.size(), 15u);
        EXPECT_EQ(f[2] >> 5, 0) << "no command answer";
    }
}

// A sender with no delay and both fault rates at 0.3 and seed 7 gives all three outcomes within
// the first 100 frames.
TEST_F(SimulatorTest, InjectedErrorsAreExactlyWhatReachesThePort) {
    SimulatorOptions o = quietOptions();
    o.senders = {{SenderKind::Contact, 0xD1, 0, 0}};
    o.checksumErrorRate = 0.3;
    o.framingErrorRate = 0.3;
    o.framingErrorGap = 0ms;
    o.seed = 7;
    start(o);
    connect();
    ASSERT_TRUE(sim->waitForEmitted(100, LONG_WAIT));
    const std::vector<EmittedFrame> emitted = sim->emittedFrames();
    // The broken frames are included too: the line must carry exactly the reported bytes, faults
    // and all.
    Bytes expected;
    std::map<FrameFault, int> faults;
    for (const EmittedFrame& f : emitted) {
        expected.insert(expected.end(), f.bytes.begin(), f.bytes.end());
        ++faults[f.fault];
        if (f.fault == FrameFault::None) {
            EXPECT_TRUE(testutil::checksumRight(f.bytes));
        }
        if (f.fault == FrameFault::ChecksumError) {
            EXPECT_EQ(f.bytes.size(), 14u);
            EXPECT_FALSE(testutil::checksumRight(f.bytes));
        }
        if (f.fault == FrameFault::FramingError) {
            EXPECT_LT(f.bytes.size(), 14u);
        }
    }
    EXPECT_GT(faults[FrameFault::None], 0);
    EXPECT_GT(faults[FrameFault::ChecksumError], 0);
    EXPECT_GT(faults[FrameFault::FramingError], 0);
    EXPECT_EQ(faults[FrameFault::Interrupted], 0);

    const Bytes read = pc->readBytes(expected.size(), LONG_WAIT);
    // GE because emission goes on after the snapshot; std::equal compares only the snapshot's
    // prefix.
    ASSERT_GE(read.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), read.begin()))
        << "the bytes on the line are the reported frames, in order";
    const SimulatorStats s = sim->stats();
    // The counters keep growing after the snapshot, so they can only be at least the snapshot's
    // counts.
    EXPECT_GE(s.checksumErrorsInjected,
              static_cast<std::uint64_t>(faults[FrameFault::ChecksumError]));
    EXPECT_GE(s.framingErrorsInjected,
              static_cast<std::uint64_t>(faults[FrameFault::FramingError]));
}

TEST_F(SimulatorTest, NothingIsSentBeforeAProgramOpensThePort) {
    SimulatorOptions o = quietOptions();
    o.senders = {{SenderKind::Contact, 0xE1, 10, 0}};
    start(o);
    // Gives the contact sender time in which it would have run; with no program on the port,
    // nothing may be counted and sendRaw must refuse.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(sim->peerConnected());
    EXPECT_EQ(sim->stats().framesEmitted, 0u);
    EXPECT_FALSE(sim->sendRaw({0x01, 0x02}));
    connect();
    const Bytes f = pc->readFrame(LONG_WAIT);
    ASSERT_EQ(f.size(), 14u);
    EXPECT_EQ(f[3], 6) << "the first bytes read are a whole contact telegram";
}

// ---------------------------------------------------------------------------------------------
// Module commands

TEST_F(SimulatorTest, AnswersReadCommandsThroughThePort) {
    SimulatorOptions o = quietOptions();
    o.baseId = 0xFF9A0000;
    o.softwareVersion = {1, 2, 3, 4};
    start(o);
    connect();
    // answer is the 10 bytes between the header and the checksum of the 14-byte reply.
    struct Case {
        BYTE command;
        Bytes answer; // frame bytes 3..12
    };
    // Multi-byte values come most significant byte first: baseId 0xFF9A0000 reads back as FF 9A 00
    // 00, and version {1, 2, 3, 4} as 01 02 03 04.
    const Case cases[] = {
        {0x58, {0x98, 0xFF, 0x9A, 0x00, 0x00, 0, 0, 0, 0, 0}},
        {0x4B, {0x8C, 1, 2, 3, 4, 0, 0, 0, 0, 0}},
        {0x48, {0x88, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x49, {0x8A, 0x40, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x68, {0xA8, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        const Bytes f = ask(c.command, Bytes(9, 0));
        ASSERT_EQ(f.size(), 14u);
        EXPECT_EQ(f[2], 0x8B) << "kind 4, L = 11";
        EXPECT_EQ(Bytes(f.begin() + 3, f.end() - 1), c.answer);
        EXPECT_TRUE(testutil::checksumRight(f));
    }
}

TEST_F(SimulatorTest, SettingCommandsAreAcknowledgedAndReadBack) {
    start(quietOptions());
    connect();
    // Each setting command is acknowledged with 0x58 in byte 3. The read-backs below show the new
    // base id, sensitivity 0, and modem on with id 0x1234.
    EXPECT_EQ(ask(0x18, {0xFF, 0x81, 0x23, 0x80, 0, 0, 0, 0, 0})[3], 0x58);
    EXPECT_EQ(ask(0x08, Bytes(9, 0))[3], 0x58);
    EXPECT_EQ(ask(0x28, {0x12, 0x34, 0, 0, 0, 0, 0, 0, 0})[3], 0x58);

    const Bytes base = ask(0x58, Bytes(9, 0));
    EXPECT_EQ(Bytes(base.begin() + 3, base.begin() + 8), (Bytes{0x98, 0xFF, 0x81, 0x23, 0x80}));
    EXPECT_EQ(ask(0x48, Bytes(9, 0))[4], 0);
    const Bytes modem = ask(0x68, Bytes(9, 0));
    EXPECT_EQ(Bytes(modem.begin() + 3, modem.begin() + 7), (Bytes{0xA8, 1, 0x12, 0x34}));

    const ModuleState state = sim->moduleState();
    EXPECT_EQ(state.baseId, 0xFF812380u);
    EXPECT_EQ(state.sensitivity, 0);
    EXPECT_TRUE(state.modemOn);
    EXPECT_EQ(state.modemId, 0x1234);

    // An unknown command gets no answer: the next frame is the next command's answer.
    ASSERT_TRUE(pc->write(testutil::commandFrame(0x51, Bytes(9, 0))));
    EXPECT_EQ(ask(0x49, Bytes(9, 0))[3], 0x8A);
}

TEST_F(SimulatorTest, RecordsEveryPcFrameByteExact) {
    start(quietOptions());
    connect();
    TelegramStructure::BasicTelegram trt;
    trt.m_length = 11;
    trt.m_org = 7;
    trt.m_data = 0x01020304;
    trt.m_id = 0x00ABCDEF;
    ASSERT_TRUE(trt.encapsulateTRT());
    const Bytes trtBytes(trt.m_serialTelegram, trt.m_serialTelegram + 14);
    // The writes mix in garbage (00 A5 13, where A5 has no 5A after it), a kind-7 frame split
    // across two writes with a pause, and a frame with a flipped checksum. Only the four good
    // frames may be recorded.
    const Bytes tct = testutil::commandFrame(0x11, Bytes(9, 0));
    const Bytes air = {0xA5, 0x5A, 0xE8, 0xF6, 0x30, 0x00, 0x12, 0x34, 0x56, 0x30, 0x7F, 0, 0, 0};
    Bytes broken = testutil::commandFrame(0x12, Bytes(9, 0));
    // XOR with 0xFF always changes the byte, so the checksum is sure to be wrong.
    broken.back() ^= 0xFF;
    const Bytes detection = testutil::commandFrame(0x4B, Bytes(11, 0));

    ASSERT_TRUE(pc->write(trtBytes));
    ASSERT_TRUE(pc->write({0x00, 0xA5, 0x13}));
    ASSERT_TRUE(pc->write(tct));
    ASSERT_TRUE(pc->write(Bytes(air.begin(), air.begin() + 5)));
    // The pause makes the simulator read the air frame in two parts, so its parser has to keep the
    // first five bytes pending.
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(pc->write(Bytes(air.begin() + 5, air.end())));
    ASSERT_TRUE(pc->write(broken));
    ASSERT_TRUE(pc->write(detection));

    ASSERT_TRUE(sim->waitForFrames(4, LONG_WAIT));
    const auto frames = sim->receivedFrames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].bytes, trtBytes);
    EXPECT_EQ(frames[1].bytes, tct);
    EXPECT_EQ(frames[2].bytes, air);
    EXPECT_EQ(frames[3].bytes, detection);
    EXPECT_LE(frames[0].at, frames[3].at);
    // The flipped-checksum frame is the only one counted as a receive error.
    EXPECT_EQ(sim->stats().checksumErrorsReceived, 1u);

    sim->clearReceivedFrames();
    EXPECT_TRUE(sim->receivedFrames().empty());
}

// ---------------------------------------------------------------------------------------------
// Direct control

TEST_F(SimulatorTest, SendRawAndSendTelegramWriteTheExactBytes) {
    start(quietOptions());
    connect();
    // sendRaw passes bytes through as given, even an A5 in the middle of non-frame data.
    ASSERT_TRUE(sim->sendRaw({0x01, 0xA5, 0x02}));
    EXPECT_EQ(pc->readBytes(3, LONG_WAIT), (Bytes{0x01, 0xA5, 0x02}));

    TelegramStructure::BasicTelegram t;
    t.m_length = 11;
    t.m_org = 5;
    t.m_data = 0x30000000;
    t.m_id = 0x00123456;
    t.m_status = 0x30;
    // encapsulateTRT fills m_serialTelegram; sendTelegram must write exactly those 14 bytes.
    ASSERT_TRUE(t.encapsulateTRT());
    ASSERT_TRUE(sim->sendTelegram(t));
    EXPECT_EQ(pc->readBytes(14, LONG_WAIT), Bytes(t.m_serialTelegram, t.m_serialTelegram + 14));

    // Kind 7 always goes out as 14 bytes, whatever its length field says.
    TelegramStructure::BasicTelegram air;
    air.m_kind = 7;
    air.m_length = 5;
    // Byte 2 is 0xE5: kind 7, L = 5. The port must still receive all 14 bytes.
    const Bytes airBytes = {0xA5, 0x5A, 0xE5, 0xD3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::copy(airBytes.begin(), airBytes.end(), air.m_serialTelegram);
    ASSERT_TRUE(sim->sendTelegram(air));
    EXPECT_EQ(pc->readBytes(14, LONG_WAIT), airBytes);
}

TEST_F(SimulatorTest, BurstEmitsExactlyTheNumberedFrames) {
    start(quietOptions());
    connect();
    constexpr size_t COUNT = 1000; // more than the pty holds: the reader must keep up
    // The burst runs on its own thread, because 1000 frames overfill the pty and the emitter can
    // only go on as this thread reads.
    std::thread burst([this] { sim->emitBurst(COUNT); });
    std::vector<Bytes> frames;
    while (frames.size() < COUNT) {
        Bytes f = pc->readFrame(LONG_WAIT);
        if (f.empty())
            break;
        frames.push_back(std::move(f));
    }
    burst.join();
    ASSERT_EQ(frames.size(), COUNT);
    // Burst frames are numbered: frame i carries data i, org 7 and the burst sender id.
    for (size_t i = 0; i < COUNT; ++i) {
        const auto t = testutil::decodeRadio(frames[i]);
        ASSERT_TRUE(t.m_valid);
        ASSERT_EQ(t.m_org, 7);
        ASSERT_EQ(t.m_id, sim->options().burstSenderId);
        ASSERT_EQ(t.m_data, static_cast<std::int64_t>(i));
    }
    EXPECT_TRUE(pc->staysQuiet(200ms)) << "no frame beyond the burst";
    const auto times = sim->sendTimes();
    ASSERT_EQ(times.size(), COUNT);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));

    // A second burst counts on.
    sim->emitBurst(3);
    // Numbering continues from the first burst, so the next frame carries 1000. The other two
    // frames are left unread.
    EXPECT_EQ(testutil::decodeRadio(pc->readFrame(LONG_WAIT)).m_data, 1000);
    sim->clearSendTimes();
    EXPECT_TRUE(sim->sendTimes().empty());
}

TEST_F(SimulatorTest, PacedBurstKeepsItsRate) {
    start(quietOptions());
    connect();
    const auto begin = std::chrono::steady_clock::now();
    // 100 frames per second is 10 ms apart, and 11 frames make 10 intervals, so at least 100 ms.
    // emitBurst has returned only after all 11 were sent.
    sim->emitBurst(11, 100.0); // ten intervals of 10 ms
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 100ms);
    const auto times = sim->sendTimes();
    ASSERT_EQ(times.size(), 11u);
    EXPECT_GE(times.back() - begin, 100ms) << "the last frame is due 100 ms after the start";
}

TEST_F(SimulatorTest, BurstInSubtelegramModeUsesTheLongerFrame) {
    SimulatorOptions o = quietOptions();
    o.mode = ModuleMode::ReceiverWithSubtelegrams;
    start(o);
    connect();
    sim->emitBurst(2);
    for (int i = 0; i < 2; ++i) {
        const Bytes f = pc->readFrame(LONG_WAIT);
        ASSERT_EQ(f.size(), 15u);
        // Burst frames in this mode carry a subtelegram count of 1. Numbering starts at 0 because
        // this is a fresh simulator.
        EXPECT_EQ(f[13], 1);
        EXPECT_EQ(testutil::decodeRadio(f).m_data, i);
    }
}

TEST_F(SimulatorTest, StopReturnsPromptlyWhileNobodyReads) {
    SimulatorOptions o = quietOptions();
    o.senders = {{SenderKind::Contact, 0xF1, 0, 0}}; // as fast as the port takes them
    o.writeTimeout = 60s;                            // stop must not wait for a time-out
    start(o);
    connect(); // but never read
    // No one reads, so the pty fills and this burst blocks in a write, long before a million
    // frames are sent.
    std::thread burst([this] { sim->emitBurst(1000000); });
    // Wait until the port is full: the burst stops growing.
    size_t last = 0;
    // Polls every 50 ms for up to 10 s, until the sent count is non-zero and stops growing, which
    // shows the writer is stuck.
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(50ms);
        const size_t now = sim->sendTimes().size();
        if (now > 0 && now == last)
            break;
        last = now;
    }
    EXPECT_LT(sim->sendTimes().size(), 1000000u);
    const auto begin = std::chrono::steady_clock::now();
    sim->stop();
    // Five seconds is far below the 60 s writeTimeout, so stop has to end the blocked write
    // itself. join then shows the burst thread finished too.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
    burst.join();
    EXPECT_FALSE(sim->sendRaw({1}));
    sim->stop(); // again: nothing happens
}

// ---------------------------------------------------------------------------------------------
// Set-up

TEST_F(SimulatorTest, SymlinkPointsToThePortWhileRunning) {
    // The process id keeps the name unique; unlink clears a leftover from an earlier run.
    const std::string link = testing::TempDir() + "modulesim_link_" + std::to_string(::getpid());
    ::unlink(link.c_str());
    SimulatorOptions o = quietOptions();
    o.symlinkPath = link;
    start(o);
    // readlink does not add a terminator; the zeroed buffer and the size - 1 limit keep one in
    // place.
    char target[256] = {};
    ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), sim->portPath());
    {
        // Opened through the link and closed at the end of the block, before stop removes the
        // link.
        PcPort viaLink(link);
        EXPECT_TRUE(viaLink.isOpen());
    }
    sim->stop();
    EXPECT_NE(::access(link.c_str(), F_OK), 0) << "removed on stop";
}

TEST_F(SimulatorTest, StartRefusesToReplaceAFileAndBadOptions) {
    const std::string file = testing::TempDir() + "modulesim_file_" + std::to_string(::getpid());
    std::ofstream(file) << "keep me";
    struct Case {
        const char* name;
        std::function<void(SimulatorOptions&)> change;
        const char* error;
    };
    // Each case changes one option of quietOptions. start must then fail with the given text in
    // the error. The regular file must still hold its content afterwards.
    const Case cases[] = {
        {"file", [&](SimulatorOptions& o) { o.symlinkPath = file; }, "is not a symbolic link"},
        {"rate", [](SimulatorOptions& o) { o.checksumErrorRate = 2; }, "between 0 and 1"},
        {"jitter",
         [](SimulatorOptions& o) {
             // The fourth value, 20, is larger than the third, 10, which start rejects with the
             // jitter message.
             o.senders = {{SenderKind::Contact, 1, 10, 20}};
         },
         "jitter at most the period"},
        {"replay", [](SimulatorOptions& o) { o.mode = ModuleMode::Replay; }, "needs a replay file"},
        {"replay file",
         [](SimulatorOptions& o) {
             o.mode = ModuleMode::Replay;
             o.replayFile = "/nonexistent/replay.txt";
         },
         "/nonexistent/replay.txt: cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatorOptions o = quietOptions();
        c.change(o);
        ModuleSimulator s(o);
        std::string error;
        EXPECT_FALSE(s.start(&error));
        EXPECT_THAT(error, HasSubstr(c.error));
    }
    std::ifstream in(file);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "keep me");
    std::remove(file.c_str());
}

TEST_F(SimulatorTest, ReplayPlaysTheFileInOrderWithItsDelays) {
    const std::string path = testing::TempDir() + "modulesim_replay_" + std::to_string(::getpid());
    std::ofstream(path) << "# two telegrams and some noise\n"
                           "0   A5 5A 0B 05 30 00 00 00 00 12 34 56 30 0C\n"
                           "100 00 11\n"
                           "100 A5 5A 0B 05 20 00 00 00 00 12 34 56 30 FC\n";
    SimulatorOptions o = quietOptions();
    o.mode = ModuleMode::Replay;
    o.replayFile = path;
    start(o);
    connect();
    const Bytes expected = {0xA5, 0x5A, 0x0B, 0x05, 0x30, 0,    0,    0,    0,    0x12,
                            0x34, 0x56, 0x30, 0x0C, 0x00, 0x11, 0xA5, 0x5A, 0x0B, 0x05,
                            0x20, 0,    0,    0,    0,    0x12, 0x34, 0x56, 0x30, 0xFC};
    EXPECT_EQ(pc->readBytes(expected.size(), LONG_WAIT), expected);
    ASSERT_TRUE(sim->waitForEmitted(3, LONG_WAIT));
    const auto emitted = sim->emittedFrames();
    ASSERT_EQ(emitted.size(), 3u);
    // Delays of 100 and 100 add up, so the third record goes out at least 200 ms after the first.
    EXPECT_GE(emitted[2].at - emitted[0].at, 200ms);
    const auto deadline = std::chrono::steady_clock::now() + LONG_WAIT;
    while (!sim->replayFinished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(sim->replayFinished());
    // Replay mode still answers commands.
    EXPECT_EQ(ask(0x58, Bytes(9, 0))[3], 0x98);
    std::remove(path.c_str());
}

} // namespace
