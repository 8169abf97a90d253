// The library end to end: the module simulator plays the radio module on a pseudo-terminal,
// the facade opens it as a serial port and the receiving thread turns its bytes into
// telegrams.

#include "linkwell/Linkwell.h"
#include "modulesim/ModuleSimulator.h"
#include "support/RecordingTarget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

using namespace TelegramStructure;
using namespace std::chrono_literals;

namespace {

// The message numbers the receiving thread posts to the target for a telegram and for an error;
// the tests count them on the recording target.
constexpr UINT kTelegramMsg = 0x8004;
constexpr UINT kErrorMsg = 0x8003;

// A radio telegram in the module's serial form: the 14 bytes encapsulateTRT produces, with bytes 2
// and 13 altered before it goes out.
std::vector<BYTE> radioFrame(BYTE org, DWORD data, DWORD id, BYTE status) {
    BasicTelegram t;
    t.m_length = 11;
    t.m_org = org;
    t.m_data = data;
    t.m_id = id;
    t.m_status = status;
    t.encapsulateTRT();
    std::vector<BYTE> frame(t.m_serialTelegram, t.m_serialTelegram + 14);
    frame[2] = 0x0B; // as received: kind 0
    frame[13] = static_cast<BYTE>(frame[13] - 0x60);
    return frame;
}

class LinkwellSimulator : public testing::Test {
protected:
    // Each test gets a fresh simulator and a serial CLinkwell. The read timeout is put into the
    // parameter list before Open; the stop test shows that Stop waits up to one such timeout, so
    // 200 keeps stopping quick.
    void SetUp() override {
        modulesim::SimulatorOptions options; // no senders: the test decides every byte
        options.connectSettle = 0ms;
        sim = std::make_unique<modulesim::ModuleSimulator>(options);
        std::string error;
        ASSERT_TRUE(sim->start(&error)) << error;
        ASSERT_EQ(link.InitDevice("Serial"), TRUE);
        link.EnumParam(&params);
        params.SetParam("RD Timeout Constant", DWORD{200});
    }

    void open() {
        // Waiting for the peer makes sure the simulator sees the opened port before the test sends
        // bytes.
        ASSERT_EQ(link.Open(sim->portPath(), &params), TRUE) << link.GetError();
        ASSERT_TRUE(sim->waitForPeer(5s));
    }

    BasicTelegram next() {
        BasicTelegram t;
        // Takes the oldest buffered telegram; a missing one fails the test but still returns a
        // default telegram.
        EXPECT_EQ(link.GetTelegramFromBuffer(&t, nullptr), TRUE);
        return t;
    }

    std::unique_ptr<modulesim::ModuleSimulator> sim;
    CLinkwell link;
    CParamList params;
    testutil::RecordingTarget target;
};

TEST_F(LinkwellSimulator, ReceivesAndDecodesInTheThread) {
    open();
    ASSERT_EQ(link.StartReceivingTelegrams(&target, 100, kTelegramMsg, kErrorMsg), TRUE);
    ASSERT_TRUE(sim->sendRaw(radioFrame(ORG_RPS, 0x30000000, 0x00123456, 0x30)));
    ASSERT_TRUE(sim->sendRaw(radioFrame(ORG_4BS, 0x08280B80, 0xFF800001, 0x00)));
    ASSERT_TRUE(target.waitFor(kTelegramMsg, 2));

    // The time is taken after both telegrams arrived, and the year stamped on receipt is compared
    // in local time.
    const std::time_t now = std::time(nullptr);
    BasicTelegram rps = next();
    EXPECT_EQ(rps.m_errorCode, 600u);
    EXPECT_EQ(rps.m_typeName, "RPS-KBX6x");
    EXPECT_EQ(rps.m_id, 0x123456u);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(rps.m_time.wYear, local.tm_year + 1900);
    BasicTelegram fourBs = next();
    EXPECT_EQ(fourBs.m_typeName, "4BS-SNV7x");
    EXPECT_EQ(fourBs.m_data, 0x08280B80);
    EXPECT_EQ(link.StopReceivingTelegrams(FALSE), TRUE);
}

TEST_F(LinkwellSimulator, FullBufferDropsTheFourthTelegram) {
    open();
    // A buffer size of 2 still keeps three telegrams: the test expects the fourth to be refused
    // with an error message whose wParam, 607, is the last message the target received.
    ASSERT_EQ(link.StartReceivingTelegrams(&target, 2, kTelegramMsg, kErrorMsg), TRUE);
    for (DWORD i = 0; i < 4; ++i)
        ASSERT_TRUE(sim->sendRaw(radioFrame(ORG_4BS, i, 0x100, 0)));
    ASSERT_TRUE(target.waitFor(kErrorMsg, 1));
    EXPECT_EQ(target.count(kTelegramMsg), 3u);
    EXPECT_EQ(target.messages().back().wParam, 607u);
    link.StopReceivingTelegrams(FALSE);
    // Stopping the thread leaves the buffered telegrams readable in arrival order.
    for (DWORD i = 0; i < 3; ++i)
        EXPECT_EQ(next().m_data, static_cast<std::int64_t>(i)) << "the oldest three stay";
}

TEST_F(LinkwellSimulator, StrayBytesThenTruncatedBody) {
    open();
    ASSERT_EQ(link.StartReceivingTelegrams(&target, 100, kTelegramMsg, kErrorMsg), TRUE);
    ASSERT_TRUE(sim->sendRaw({0x00, 0x11, 0x22, 0x33}));
    ASSERT_TRUE(sim->sendRaw(radioFrame(ORG_1BS, 0x09000000, 0x42, 0)));
    // The truncated frame is sent only once the first two telegrams are out, so the three come in
    // this order.
    ASSERT_TRUE(target.waitFor(kTelegramMsg, 2));
    ASSERT_TRUE(sim->sendRaw({0xA5, 0x5A, 0x0B, 0x05, 1, 2, 3, 4, 5}));
    ASSERT_TRUE(target.waitFor(kTelegramMsg, 3));
    link.StopReceivingTelegrams(FALSE);

    // The four stray bytes come as one telegram of length 4 with code 602, and the short frame as
    // one of length 15 with code 603.
    BasicTelegram stray = next();
    EXPECT_EQ(stray.m_errorCode, 602u);
    EXPECT_EQ(stray.m_length, 4);
    BasicTelegram good = next();
    EXPECT_EQ(good.m_errorCode, 600u);
    EXPECT_EQ(good.m_typeName, "1BS-SNV85");
    BasicTelegram truncated = next();
    EXPECT_EQ(truncated.m_errorCode, 603u);
    EXPECT_EQ(truncated.m_length, 15);
}

TEST_F(LinkwellSimulator, CommandAnswersComeBackAsKindFour) {
    open();
    ASSERT_EQ(link.StartReceivingTelegrams(&target, 100, kTelegramMsg, kErrorMsg), TRUE);
    BasicTelegram readBase;
    // Sent through the facade; the simulator answers it, and the answer comes back through the
    // receiving thread as a kind 4 telegram.
    readBase.encapsulateTCT(0x58, nullptr, 0); // RD_IDBASE
    ASSERT_EQ(link.SendTelegram(&readBase), TRUE);
    ASSERT_TRUE(target.waitFor(kTelegramMsg, 1));
    BasicTelegram answer = next();
    EXPECT_EQ(answer.m_errorCode, 600u);
    EXPECT_EQ(answer.m_kind, 4);
    EXPECT_EQ(answer.m_typeName, "RCT");
    EXPECT_EQ(answer.m_org, 0x98);
    EXPECT_EQ(answer.m_serialTelegram[4], 0xFF);
    EXPECT_EQ(answer.m_serialTelegram[5], 0x80);
    ASSERT_TRUE(sim->waitForFrames(1, 5s));
    // The simulator received exactly the first five bytes encapsulateTCT produced, so nothing was
    // added or cut on the way out.
    EXPECT_EQ(sim->receivedFrames()[0].bytes,
              std::vector<BYTE>(readBase.m_serialTelegram, readBase.m_serialTelegram + 5));
}

TEST_F(LinkwellSimulator, StopReturnsWithinOneReadTimeout) {
    // Set before open, like the fixture's value; Stop must come back within this timeout plus a
    // second.
    params.SetParam("RD Timeout Constant", DWORD{1500});
    open();
    ASSERT_EQ(link.StartReceivingTelegrams(&target, 100, kTelegramMsg, kErrorMsg), TRUE);
    std::this_thread::sleep_for(100ms);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(link.StopReceivingTelegrams(FALSE), TRUE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms + 1000ms);
}

// CPU time of the whole process in seconds, all threads included.
double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

TEST_F(LinkwellSimulator, VanishedPortCostsNoCpuAndStopStillReturns) {
    open();
    ASSERT_EQ(link.StartReceivingTelegrams(&target, 100, kTelegramMsg, kErrorMsg), TRUE);
    sim->stop(); // the far end of the pseudo-terminal goes away, as an unplugged adapter
    sim.reset();
    // Gives the receiving thread time to meet the closed port before the CPU time is measured.
    std::this_thread::sleep_for(300ms);

    const double before = processCpuSeconds();
    std::this_thread::sleep_for(5s);
    const double used = processCpuSeconds() - before;
    // Under 0.25 s in 5 s means less than 5% of one core.
    EXPECT_LT(used, 0.25) << "the receiving thread must not spin on a dead port";

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.StopReceivingTelegrams(FALSE), TRUE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(target.count(kTelegramMsg), 0u);
}

TEST(LinkwellSerialErrors, MissingPortAndConsumedCode) {
    CLinkwell link;
    ASSERT_EQ(link.InitDevice("Serial"), TRUE);
    CParamList params;
    link.EnumParam(&params);
    EXPECT_EQ(link.Open("/dev/ttyCorvaneNoSuchPort", &params), FALSE);
    const UINT code = link.GetError();
    EXPECT_EQ(code, 402u);
    std::string text;
    link.FormatErrorMsg(code, text);
    EXPECT_EQ(text, "Selected port not found");
    // The error is handed out once: the second GetError gives 0xFFFFFFFF.
    EXPECT_EQ(link.GetError(), 0xFFFFFFFFu);
}

} // namespace
