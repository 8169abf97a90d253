// CDLP2232Device: sending, receiving, waits and device functions, over the simulated FT2232
// on a virtual clock (waits are exact and take no real time).

#include "DLP2232TestFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <string>
#include <thread>

namespace {

using namespace dlptest;
using Call = CSimUsbBus::Call;
using ReadyPolicy = CSimRadioModule::ReadyPolicy;

// One group of the grouped mode as written to the engine.
Bytes SendGroup(const Bytes& four) {
    // Each group selects the module, clocks four bytes out, deselects, and ends with the two wait
    // bytes. The two bytes after 0x11 are the count minus one, low byte first: 0x03 here for four
    // bytes, and 0x0D in the ungrouped test for fourteen.
    return Join({kSelect, {0x11, 0x03, 0x00}, four, kDeselect, {0x89, 0x88}});
}
// A receive group is a send group without data bytes: 0x24 with count 0x03 asks for four bytes in.
const Bytes kReceiveGroup = Join({kSelect, {0x24, 0x03, 0x00}, kDeselect, {0x89, 0x88}});

// There is no bounds check, so from + count must not exceed bytes.size().
Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t count) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// Adds call-order lookups on the bus record to the shared fixture.
class DLP2232TransferTest : public DLP2232Fixture {
protected:
    // Index of the first call of that kind, or the number of calls when there is none.
    std::size_t FirstCall(Call call) const {
        // The calls are copied once, so the index and the size come from the same snapshot.
        const auto calls = bus->Calls();
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].call == call) {
                return i;
            }
        }
        // Returning the size when there is no match means a missing call sorts after every present
        // one in the EXPECT_LT order checks.
        return calls.size();
    }
};

// Fourteen bytes are cut into groups of 4, 4, 4 and 2; the last group is filled with two zeros, so
// 16 bytes are clocked while the module still sees one 14-byte frame.
TEST_F(DLP2232TransferTest, GroupedSendClocksFourteenBytesAsFourGroups) {
    OpenDevice();
    const Bytes frame = RadioFrame(0x30);
    ASSERT_TRUE(device.Send(frame.data(), 14));

    EXPECT_EQ(chip->WrittenBytes(), Join({{0x88},
                                          SendGroup(Slice(frame, 0, 4)),
                                          SendGroup(Slice(frame, 4, 4)),
                                          SendGroup(Slice(frame, 8, 4)),
                                          SendGroup({frame[12], frame[13], 0, 0})}));
    // Buffers cleared before the single write of the commands.
    ASSERT_EQ(CountCalls(Call::Purge), 1u);
    // The purge argument 3 combines the D2XX receive (1) and transmit (2) flags.
    EXPECT_EQ(bus->Calls()[FirstCall(Call::Purge)].arg1, 3u);
    // The purge must come before the write, or stale bytes in the chip could mix with this frame.
    EXPECT_LT(FirstCall(Call::Purge), FirstCall(Call::Write));
    EXPECT_EQ(CountCalls(Call::Write), 1u);

    const auto transfers = chip->Module().Transfers();
    ASSERT_EQ(transfers.size(), 4u);
    Bytes clocked;
    for (const auto& transfer : transfers) {
        EXPECT_EQ(transfer.toModule.size(), 4u);
        clocked.insert(clocked.end(), transfer.toModule.begin(), transfer.toModule.end());
    }
    // 14 frame bytes plus 2 padding zeros give the 16 clocked bytes.
    EXPECT_EQ(clocked, Join({frame, {0, 0}})) << "16 bytes, the last group completed with zeros";
    EXPECT_EQ(chip->Module().ReceivedFrames(), std::vector<Bytes>{frame});
}

// With "CS 4 bytes" set to 0, the whole frame goes under one chip select with count 0x0D (13 = 14
// - 1).
TEST_F(DLP2232TransferTest, UngroupedSendIsOneTransfer) {
    params.SetParam("CS 4 bytes", 0);
    OpenDevice();
    const Bytes frame = RadioFrame(0x10);
    ASSERT_TRUE(device.Send(frame.data(), 14));
    EXPECT_EQ(chip->WrittenBytes(), Join({{0x88}, kSelect, {0x11, 0x0D, 0x00}, frame, kDeselect}));
    EXPECT_EQ(CountCalls(Call::Purge), 1u);
    ASSERT_EQ(chip->Module().Transfers().size(), 1u);
    EXPECT_EQ(chip->Module().Transfers()[0].toModule, frame);
    EXPECT_EQ(chip->Module().ReceivedFrames(), std::vector<Bytes>{frame});
}

// Chipselect 0 means the module is selected by a low level, and 1 by a high level. The third case
// pairs 0 with a module that expects high, so the frame must not arrive.
TEST(DLP2232ChipSelectTest, ActiveLevelFollowsTheParameter) {
    struct Case {
        int chipSelect;
        bool moduleActiveLow;
        bool received;
    };
    // Each case builds its own bus, chip and device, so no state from an earlier case carries
    // over.
    for (const Case c : {Case{0, true, true}, Case{1, false, true}, Case{0, false, false}}) {
        SCOPED_TRACE(c.chipSelect);
        auto bus = std::make_shared<CSimUsbBus>();
        auto chip = bus->AddFt2232(kSerial);
        chip->Module().SetChipSelectActiveLow(c.moduleActiveLow);
        CDLP2232Device device(std::make_unique<CSimD2xxApi>(bus));
        CParamList params;
        device.EnumParam(&params);
        params.SetParam("Chipselect", c.chipSelect);
        ASSERT_TRUE(device.Open(kPort, &params));
        const Bytes frame = RadioFrame(0x01);
        ASSERT_TRUE(device.Send(frame.data(), 14));
        EXPECT_EQ(chip->Module().ReceivedFrames().size(), c.received ? 1u : 0u);
    }
}

TEST_F(DLP2232TransferTest, LargeSendsStayWithinTheCommandBuffer) {
    Bytes data(CDLP2232Device::MAX_TRANSFER);
    // Counting up in a BYTE wraps at 256, so misplaced or repeated chunks still show up in the
    // comparison.
    std::iota(data.begin(), data.end(), BYTE{0});
    OpenDevice();
    ASSERT_TRUE(device.Send(data.data(), static_cast<DWORD>(data.size())));
    Bytes clocked;
    for (const auto& transfer : chip->Module().Transfers()) {
        clocked.insert(clocked.end(), transfer.toModule.begin(), transfer.toModule.end());
    }
    EXPECT_EQ(clocked, data);
    // Grouping is on by default and each group moves four bytes, so the transfer count is the size
    // divided by four.
    EXPECT_EQ(chip->Module().Transfers().size(), data.size() / 4);
    for (const CSimUsbBus::CallRecord& record : bus->Calls()) {
        if (record.call == Call::Write) {
            // Every single driver write must stay within 8000 + 19 bytes, so a large send is split
            // over several writes.
            EXPECT_LE(record.arg1, 8000u + 19u) << "executed once more than 8000 bytes wait";
        }
    }
}

// 70000 bytes need two clocking commands, of at most 65536 bytes each, inside one select and
// deselect pair. The module therefore sees a single transfer.
TEST_F(DLP2232TransferTest, UngroupedSendBeyond64KiBKeepsOneChipSelect) {
    // One clocking command moves at most 65536 bytes; the rest follows in a second one.
    params.SetParam("CS 4 bytes", 0);
    OpenDevice();
    Bytes data(70000);
    std::iota(data.begin(), data.end(), BYTE{7});
    ASSERT_TRUE(device.Send(data.data(), static_cast<DWORD>(data.size())));
    const auto transfers = chip->Module().Transfers();
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].toModule, data);
    // A leftover queued command byte would mean part of the data had been parsed as a command.
    EXPECT_EQ(chip->QueuedCommandBytes(), 0u) << "no data byte was taken for a command";
}

// Close runs before the first open as well, so the loop relies on Close being harmless on an
// unopened device.
TEST_F(DLP2232TransferTest, ZeroLengthTransfersClockNothing) {
    for (int grouped : {1, 0}) {
        SCOPED_TRACE(grouped);
        params.SetParam("CS 4 bytes", grouped);
        device.Close();
        OpenDevice();
        BYTE none[1] = {};
        // 99 proves that Receive overwrites the count with 0.
        DWORD received = 99;
        EXPECT_TRUE(device.Send(none, 0));
        EXPECT_TRUE(device.Receive(none, 0, &received));
        EXPECT_EQ(received, 0u);
        EXPECT_TRUE(chip->Module().Transfers().empty());
        EXPECT_EQ(chip->QueueStatus(), 0u);
    }
}

// Limits are checked before any driver call; error 228 is set for both directions.
TEST_F(DLP2232TransferTest, TransfersAboveTheLimitAreRefused) {
    OpenDevice();
    Bytes data(CDLP2232Device::MAX_TRANSFER + 1);
    EXPECT_FALSE(device.Send(data.data(), static_cast<DWORD>(data.size())));
    EXPECT_EQ(device.GetError(), 228u);
    DWORD received = 99;
    EXPECT_FALSE(device.Receive(data.data(), static_cast<DWORD>(data.size()), &received));
    EXPECT_EQ(device.GetError(), 228u);
    EXPECT_EQ(received, 0u);
    // OpenDevice cleared the call record, so an empty record means the refusals made no driver
    // call at all.
    EXPECT_TRUE(bus->Calls().empty()) << "nothing reaches the chip";
}

// A purge failure (221) stops the send before any write; a write failure gives 223. The later
// exact byte comparison shows that neither failed attempt leaves commands queued.
TEST_F(DLP2232TransferTest, FailedSendLeavesNothingBehindForTheNextOne) {
    OpenDevice();
    const Bytes first = RadioFrame(0x01);
    const Bytes second = RadioFrame(0x02);

    bus->SetFailing(Call::Purge, true);
    EXPECT_FALSE(device.Send(first.data(), 14));
    EXPECT_EQ(device.GetError(), 221u);
    EXPECT_EQ(CountCalls(Call::Write), 0u);
    bus->SetFailing(Call::Purge, false);

    bus->SetFailing(Call::Write, true);
    EXPECT_FALSE(device.Send(first.data(), 14));
    EXPECT_EQ(device.GetError(), 223u);
    bus->SetFailing(Call::Write, false);

    chip->ClearWrittenBytes();
    ASSERT_TRUE(device.Send(second.data(), 14));
    EXPECT_EQ(chip->WrittenBytes(), Join({{0x88},
                                          SendGroup(Slice(second, 0, 4)),
                                          SendGroup(Slice(second, 4, 4)),
                                          SendGroup(Slice(second, 8, 4)),
                                          SendGroup({second[12], second[13], 0, 0})}));
    EXPECT_EQ(chip->Module().ReceivedFrames(), std::vector<Bytes>{second});
}

// A grouped receive always reads whole groups of four. Asking for 10 bytes costs three groups, or
// 12 bytes: 10 are stored and the last 2 are read and discarded.
TEST_F(DLP2232TransferTest, GroupedReceiveReadsAFrameAndDropsItsPadding) {
    OpenDevice();
    const Bytes frame = RadioFrame(0x55);
    chip->Module().PushFrame(frame);

    BYTE head[4] = {};
    DWORD received = 0;
    ASSERT_TRUE(device.Receive(head, 4, &received));
    EXPECT_EQ(received, 4u);
    EXPECT_EQ(Bytes(head, head + 4), Slice(frame, 0, 4));
    // The first receive writes one leading 0x88 and a single group for its four bytes.
    EXPECT_EQ(chip->WrittenBytes(), Join({{0x88}, kReceiveGroup}));

    chip->ClearWrittenBytes();
    BYTE rest[12] = {};
    ASSERT_TRUE(device.Receive(rest, 10, &received));
    EXPECT_EQ(received, 10u);
    EXPECT_EQ(Bytes(rest, rest + 10), Slice(frame, 4, 10));
    EXPECT_EQ(rest[10], 0) << "only the asked bytes are stored";
    EXPECT_EQ(chip->WrittenBytes(), Join({{0x88}, kReceiveGroup, kReceiveGroup, kReceiveGroup}));
    EXPECT_EQ(chip->QueueStatus(), 0u) << "the two padding bytes were read and dropped";
    EXPECT_EQ(CountCalls(Call::Purge), 0u);
}

// "Queue Timeout" bounds the polling of the queue in milliseconds; on the virtual clock the failed
// receive takes exactly 37.
TEST_F(DLP2232TransferTest, GroupedReceiveTimesOutAfterTheQueuePollsAndLosesNothing) {
    params.SetParam("Queue Timeout", DWORD{37});
    OpenDevice();
    BYTE buffer[12] = {};
    DWORD received = 99;
    const DWORD start = clock->GetTickCount();
    EXPECT_FALSE(device.Receive(buffer, 4, &received));
    EXPECT_EQ(device.GetError(), 230u);
    EXPECT_EQ(received, 0u);
    EXPECT_EQ(clock->GetTickCount() - start, 37u);

    // The module's frame arrives later; the next reads get it from its first byte on.
    const Bytes frame = RadioFrame(0x66);
    // A frame that arrives after the timeout is read from its first byte on, so the timed-out call
    // consumed nothing.
    chip->Module().PushFrame(frame);
    ASSERT_TRUE(device.Receive(buffer, 4, &received));
    EXPECT_EQ(Bytes(buffer, buffer + 4), Slice(frame, 0, 4));
    ASSERT_TRUE(device.Receive(buffer, 10, &received));
    EXPECT_EQ(Bytes(buffer, buffer + 10), Slice(frame, 4, 10));
}

// The module pads frames by one byte here, yet the ungrouped receive asks for exactly 14 (0x0D)
// and returns the frame unchanged.
TEST_F(DLP2232TransferTest, UngroupedReceiveReadsTheFrame) {
    params.SetParam("CS 4 bytes", 0);
    chip->Module().SetFramePadding(1);
    OpenDevice();
    const Bytes frame = RadioFrame(0x77);
    chip->Module().PushFrame(frame);
    BYTE buffer[14] = {};
    DWORD received = 0;
    ASSERT_TRUE(device.Receive(buffer, 14, &received));
    EXPECT_EQ(received, 14u);
    EXPECT_EQ(Bytes(buffer, buffer + 14), frame);
    EXPECT_EQ(chip->WrittenBytes(), Join({{0x88}, kSelect, {0x24, 0x0D, 0x00}, kDeselect}));
    EXPECT_EQ(CountCalls(Call::Purge), 1u);
}

struct WaitCase {
    WORD divisor;
    DWORD count;
    // Example: divisor 5 gives 12 MHz / 12 = 1 MHz, and 1000 bytes give 1001 * 8 = 8008 bits =
    // 8.008 ms, so 308 ms. The fraction is not counted in any case below.
    DWORD waitMs; // (count + 1) * 8 bits at 12 MHz / ((1 + divisor) * 2), plus 300 ms
};

class DLP2232WaitTest : public DLP2232Fixture, public testing::WithParamInterface<WaitCase> {
protected:
    // The module is always ready and answers with 0x5C, so every byte received equals the idle
    // byte.
    void SetUp() override {
        params.SetParam("CS 4 bytes", 0);
        params.SetParam("Clock Divisor", GetParam().divisor);
        chip->Module().SetReadyPolicy(ReadyPolicy::Always);
        chip->Module().SetIdleByte(0x5C);
        OpenDevice();
    }
};

TEST_P(DLP2232WaitTest, UngroupedReceiveWaitsTheComputedTime) {
    const WaitCase& c = GetParam();
    Bytes buffer(c.count, 0xEE);
    DWORD received = 0;

    // The read delay is how long the chip holds back its bytes; equal to the wait, they appear on
    // the last poll.
    chip->SetReadDelay(c.waitMs); // the bytes come on the last poll
    DWORD start = clock->GetTickCount();
    ASSERT_TRUE(device.Receive(buffer.data(), c.count, &received));
    EXPECT_EQ(clock->GetTickCount() - start, c.waitMs);
    EXPECT_EQ(received, c.count);
    EXPECT_EQ(buffer, Bytes(c.count, 0x5C));

    // One millisecond more than the computed wait must fail, and the failure still costs exactly
    // waitMs.
    chip->SetReadDelay(c.waitMs + 1); // one millisecond too late
    std::fill(buffer.begin(), buffer.end(), BYTE{0xEE});
    start = clock->GetTickCount();
    EXPECT_FALSE(device.Receive(buffer.data(), c.count, &received));
    EXPECT_EQ(device.GetError(), 230u);
    EXPECT_EQ(clock->GetTickCount() - start, c.waitMs);
    EXPECT_EQ(received, 0u);
    // The buffer is zeroed before the transfer, so a timed-out receive leaves zeros rather than
    // stale 0xEE.
    EXPECT_EQ(buffer, Bytes(c.count, 0x00)) << "the buffer is cleared before the transfer";
}

// Divisor 2 gives 12 MHz / 6 = 2 MHz, and 8008 bits then take 4.004 ms, so 304. 124999 bytes give
// 125000 * 8 = 1000000 bits, which is exactly 1000 ms at 1 MHz, so 1300.
INSTANTIATE_TEST_SUITE_P(Clocks, DLP2232WaitTest,
                         testing::Values(WaitCase{5, 10, 300},     // 1 MHz, 0.088 ms
                                         WaitCase{5, 1000, 308},   // 8.008 ms
                                         WaitCase{2, 1000, 304},   // 2 MHz, 4.004 ms
                                         WaitCase{5, 124999, 1300} // exactly 1000 ms
                                         ),
                         [](const testing::TestParamInfo<WaitCase>& p) {
                             // Names such as "Divisor5Bytes10" must be unique, and every case here
                             // has a different divisor and count pair.
                             return "Divisor" + std::to_string(p.param.divisor) + "Bytes" +
                                    std::to_string(p.param.count);
                         });

// When the module never becomes ready, the chip keeps the commands queued: Send still reports
// success, no transfer happens, and receives fail.
TEST_F(DLP2232TransferTest, ModuleThatIsNeverReadyEndsInTimeouts) {
    chip->Module().SetReadyPolicy(ReadyPolicy::Never);
    OpenDevice();
    const Bytes frame = RadioFrame(0x01);
    EXPECT_TRUE(device.Send(frame.data(), 14)) << "the commands wait in the chip";
    EXPECT_TRUE(chip->Module().Transfers().empty());
    EXPECT_GT(chip->QueuedCommandBytes(), 0u);

    BYTE buffer[4] = {};
    DWORD received = 0;
    const DWORD start = clock->GetTickCount();
    EXPECT_FALSE(device.Receive(buffer, 4, &received));
    EXPECT_EQ(device.GetError(), 230u);
    // No "Queue Timeout" is set here, and the wait lasts 100 ms.
    EXPECT_EQ(clock->GetTickCount() - start, 100u);

    // Once the stalled chip stops accepting bytes, the write fails with 223.
    Bytes large(20000, 0x11); // more than the stalled chip takes
    EXPECT_FALSE(device.Send(large.data(), static_cast<DWORD>(large.size())));
    EXPECT_EQ(device.GetError(), 223u);
}

// Reset raises bit 0x10 of the low byte above the deselected value 0x28 for "Reset Duration" ms,
// then lowers it again. Reopening on each pass makes the new duration take effect.
TEST_F(DLP2232TransferTest, ResetPulsesAdbus4ForTheResetDuration) {
    for (DWORD duration : {5u, 20u}) {
        SCOPED_TRACE(duration);
        params.SetParam("Reset Duration", duration);
        device.Close();
        OpenDevice();
        const DWORD start = clock->GetTickCount();
        ASSERT_TRUE(device.CallFunction(FN_DLP_RESET, nullptr));
        EXPECT_EQ(chip->WrittenBytes(), Join({Low(0x38, 0x7B), Low(0x28, 0x7B)}));
        const auto events = chip->LineEvents();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].time, start);
        EXPECT_EQ(events[1].time - events[0].time, duration);
        EXPECT_EQ(chip->LowValue() & 0x10, 0);
    }
}

// Argument 0 is the wanted level and arguments 1 and 2 are the timeout, low byte first. 0x2C, 0x01
// is 0x012C = 300 ms.
TEST_F(DLP2232TransferTest, WaitLineReadsAcbus1UntilTheLevelOrTimeout) {
    struct Case {
        bool line;
        BYTE wanted;
        BYTE timeoutLo;
        BYTE timeoutHi;
        bool ok;
        DWORD elapsed;
    };
    const Case cases[] = {
        {true, 1, 100, 0, true, 0},   {false, 0, 100, 0, true, 0},
        {false, 1, 50, 0, false, 50}, {true, 0, 0x2C, 0x01, false, 300}, // 300 ms, low byte first
        {false, 1, 0, 0, false, 0},                                      // one read only
    };
    OpenDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line << " " << int{c.wanted});
        chip->Module().SetStatusLine(c.line);
        chip->ClearWrittenBytes();
        BYTE args[32] = {c.wanted, c.timeoutLo, c.timeoutHi};
        const DWORD start = clock->GetTickCount();
        EXPECT_EQ(device.CallFunction(FN_DLP_WAIT_LINE, args), c.ok ? TRUE : FALSE);
        EXPECT_EQ(clock->GetTickCount() - start, c.elapsed);
        // A timeout of 0 still reads once, so the last case writes one 0x83 and takes 0 ms.
        EXPECT_EQ(device.GetError(), c.ok ? CErrorHandler::NO_ERROR_CODE : 230u);
        // One 0x83 per read, one read per millisecond plus the first.
        EXPECT_EQ(chip->WrittenBytes(), Bytes(c.elapsed + 1, 0x83));
    }
}

// The divisor comes low byte first, so {0x02, 0x00} is divisor 2. It is written after a deselect
// and a reset pulse.
TEST_F(DLP2232TransferTest, ResetClockDeselectsPulsesAndSetsTheDivisor) {
    params.SetParam("CS 4 bytes", 0);
    OpenDevice();
    BYTE args[32] = {0x02, 0x00};
    ASSERT_TRUE(device.CallFunction(FN_DLP_RESET_CLOCK, args));
    EXPECT_EQ(chip->WrittenBytes(),
              Join({kDeselect, Low(0x38, 0x7B), Low(0x28, 0x7B), {0x86, 0x02, 0x00}}));
    EXPECT_EQ(chip->ClockDivisor(), 2);

    // Later waits use the new clock (2 MHz).
    chip->SetReadDelay(10000);
    // Under divisor 2, 1000 bytes wait 304 ms, the same as WaitCase{2, 1000, 304}; the long read
    // delay forces the full wait.
    Bytes buffer(1000);
    DWORD received = 0;
    const DWORD start = clock->GetTickCount();
    EXPECT_FALSE(device.Receive(buffer.data(), 1000, &received));
    EXPECT_EQ(clock->GetTickCount() - start, 304u);
}

TEST_F(DLP2232TransferTest, SetLineDrivesAcbus2) {
    OpenDevice();
    struct Case {
        BYTE arg;
        BYTE value;
    };
    // Only argument 1 drives the line high. 0, and also 2, drive it low, and the direction byte
    // stays 0x04 in every case.
    for (const Case c : {Case{1, 0x04}, Case{0, 0x00}, Case{1, 0x04}, Case{2, 0x00}}) {
        chip->ClearWrittenBytes();
        BYTE args[32] = {c.arg};
        ASSERT_TRUE(device.CallFunction(FN_DLP_SET_LINE, args));
        EXPECT_EQ(chip->WrittenBytes(), High(c.value, 0x04)) << int{c.arg};
    }
}

// Programming the EEPROM must cycle the port exactly once; the read that follows returns the
// values written.
TEST_F(DLP2232TransferTest, EepromProgramReEnumeratesAndReadsBack) {
    OpenDevice();
    d2xx::ProgramData written;
    written.VendorId = 0x0403;
    written.ProductId = 0x6010;
    written.MaxPower = 90;
    std::snprintf(written.SerialNumber, sizeof(written.SerialNumber), "FT5X1Q");
    std::snprintf(written.Description, sizeof(written.Description), "DLP2232M");
    ASSERT_TRUE(device.CallFunction(FN_DLP_WRITE_EEPROM, &written));
    EXPECT_EQ(chip->CycleCount(), 1);

    d2xx::ProgramData read;
    ASSERT_TRUE(device.CallFunction(FN_DLP_READ_EEPROM, &read));
    EXPECT_EQ(read.MaxPower, 90);
    EXPECT_STREQ(read.SerialNumber, "FT5X1Q");
    EXPECT_STREQ(read.Description, "DLP2232M");
}

TEST_F(DLP2232TransferTest, EepromFailures) {
    OpenDevice();
    d2xx::ProgramData data;
    BYTE facadeBlock[32] = {}; // no signature words: not a record
    struct Case {
        DWORD id;
        void* args;
        // Using Purge as the failing call injects no fault, so those cases test only the argument
        // check.
        Call failing; // Purge stands for "no fault": the EEPROM functions never purge
        UINT error;
    };
    // A null pointer, or a block without signature words, fails with the function's own error: 231
    // for write, 232 for read.
    const Case cases[] = {
        {FN_DLP_WRITE_EEPROM, &data, Call::EeProgram, 231},
        {FN_DLP_WRITE_EEPROM, &data, Call::CyclePort, 233},
        {FN_DLP_WRITE_EEPROM, facadeBlock, Call::Purge, 231},
        {FN_DLP_WRITE_EEPROM, nullptr, Call::Purge, 231},
        {FN_DLP_READ_EEPROM, &data, Call::EeRead, 232},
        {FN_DLP_READ_EEPROM, facadeBlock, Call::Purge, 232},
        {FN_DLP_READ_EEPROM, nullptr, Call::Purge, 232},
    };
    for (const Case& c : cases) {
        bus->SetFailing(c.failing, true);
        EXPECT_FALSE(device.CallFunction(c.id, c.args));
        EXPECT_EQ(device.GetError(), c.error);
        bus->SetFailing(c.failing, false);
    }
    EXPECT_EQ(Bytes(facadeBlock, facadeBlock + 32), Bytes(32, 0)) << "the block is untouched";
}

// A closed device refuses Send with 221 and the other calls with 223, and writes no byte to the
// chip.
TEST_F(DLP2232TransferTest, OperationsOnAClosedDeviceFailCleanly) {
    BYTE buffer[16] = {};
    DWORD received = 99;
    EXPECT_FALSE(device.Send(buffer, 14));
    EXPECT_EQ(device.GetError(), 221u);
    EXPECT_FALSE(device.Receive(buffer, 4, &received));
    EXPECT_EQ(device.GetError(), 223u);
    EXPECT_EQ(received, 0u);
    EXPECT_FALSE(device.CallFunction(FN_DLP_RESET, buffer));
    EXPECT_EQ(device.GetError(), 223u);
    EXPECT_FALSE(device.CallFunction(FN_DLP_READ_EEPROM, buffer));
    EXPECT_TRUE(chip->WrittenBytes().empty());
}

// A receiving thread and a sending thread share the device, as the receiving engine and
// the user interface do: every frame gets through in both directions, in order.
TEST_F(DLP2232TransferTest, ConcurrentReceiveAndSend) {
    OpenDevice();
    constexpr int kFrames = 20;
    Bytes expectedIn;
    for (int i = 0; i < kFrames; ++i) {
        const Bytes frame = RadioFrame(static_cast<BYTE>(i));
        chip->Module().PushFrame(frame);
        expectedIn.insert(expectedIn.end(), frame.begin(), frame.end());
        expectedIn.insert(expectedIn.end(), {0, 0}); // the module's padding
    }

    std::atomic<bool> stop{false};
    Bytes receivedIn;
    // Only the receiver thread touches receivedIn until join. The 30 s real-time deadline ends the
    // loop if a frame is lost.
    std::thread receiver([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!stop && receivedIn.size() < expectedIn.size() &&
               std::chrono::steady_clock::now() < deadline) {
            BYTE buffer[4];
            DWORD received = 0;
            if (device.Receive(buffer, 4, &received)) {
                receivedIn.insert(receivedIn.end(), buffer, buffer + received);
            }
        }
    });
    std::vector<Bytes> sent;
    for (int i = 0; i < kFrames; ++i) {
        sent.push_back(RadioFrame(static_cast<BYTE>(0x80 + i)));
        EXPECT_TRUE(device.Send(sent.back().data(), 14));
    }
    receiver.join();
    stop = true;
    EXPECT_EQ(receivedIn, expectedIn);
    // Frames sent while the receiver is busy must reach the module whole and in order.
    EXPECT_EQ(chip->Module().ReceivedFrames(), sent);
}

} // namespace
