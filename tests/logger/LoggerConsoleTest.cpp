/*
 * Checks the logger's console output without a terminal: the one-line status text built from a
 * value record, the message sink that writes each dialog to a stream and gives the answer nobody
 * would, and the queue that collects posted notifications. The status line is a pure function of
 * SStatusValues, so each case sets fields and compares whole strings. The queue tests post from
 * the test thread, or from a second thread, and read back through Wait with the ordinary and the
 * idle flag.
 */
#include "logger/ConsoleMessages.h"
#include "logger/QueueNotifyTarget.h"
#include "logger/StatusLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(StatusLineTest, ShowsCountsBufferFillAndALostPort) {
    logger::SStatusValues v;
    v.telegrams = 1234;
    v.senders = 5;
    v.errors = 2;
    // 2500 of 10000 shows as "(25%)", which the expected string checks.
    v.bufferFill = 2500;
    v.bufferLimit = 10000;
    EXPECT_EQ(logger::CStatusLine::Format(v),
              "Telegrams: 1234  Senders: 5  Errors: 2  RBuf: 2500/10000 (25%)");
    v.portLost = true;
    v.bufferLimit = 0; // a damaged setting must not divide by zero
    // Redraw is the Format text with "\r" in front, to return to the start of the line, and the
    // terminal sequence ESC[K at the end, to clear what an older, longer line left. A limit of 0
    // shows "(0%)" rather than dividing, and "PORT LOST, reconnecting" follows the buffer part.
    EXPECT_EQ(logger::CStatusLine::Redraw(v),
              "\rTelegrams: 1234  Senders: 5  Errors: 2  RBuf: 2500/0 (0%)  PORT LOST, "
              "reconnecting\x1b[K");
}

TEST(StatusLineTest, APublishingLoggerAddsItsBrokerCounters) {
    logger::SStatusValues v;
    v.telegrams = 40;
    v.senders = 2;
    v.bufferLimit = 10000;
    // The MQTT part is added only while publishing is set; errors and bufferFill keep their zero
    // defaults here, so the line reads "Errors: 0" and "RBuf: 0/10000 (0%)".
    v.publishing = true;
    v.published = 35;
    v.dropped = 5;
    v.queued = 12;
    v.brokerConnected = true;
    EXPECT_EQ(logger::CStatusLine::Format(v), "Telegrams: 40  Senders: 2  Errors: 0  RBuf: 0/10000 "
                                              "(0%)  MQTT: 35 sent, 5 dropped, 12 queued");
    // With the broker gone, the same counters are followed by ", BROKER AWAY".
    v.brokerConnected = false;
    EXPECT_EQ(logger::CStatusLine::Format(v), "Telegrams: 40  Senders: 2  Errors: 0  RBuf: 0/10000 "
                                              "(0%)  MQTT: 35 sent, 5 dropped, 12 queued, "
                                              "BROKER AWAY");
}

TEST(ConsoleMessagesTest, WritesEveryMessageAndAnswersAsNobodyWould) {
    std::ostringstream out;
    logger::CConsoleMessages messages(out);
    int before = 0;
    // The hook counts the messages written; the test expects 4 calls, one for each line in the
    // output.
    messages.SetBeforeMessage([&] { ++before; });
    EXPECT_EQ(messages.ShowBox("CRITICAL ERROR MODUL SERIAL", "No such file\n\nPort: /dev/x"),
              EMessageAnswer::Ok);
    // An empty title is written as "Corvane" (second output line). YesNoCancel answers Cancel and
    // YesNo answers No: the choice that commits to nothing.
    EXPECT_EQ(messages.ShowBox("", "Sure?", EMessageIcon::Question, EMessageButtons::YesNoCancel),
              EMessageAnswer::Cancel);
    EXPECT_EQ(messages.ShowBox("Q", "Sure?", EMessageIcon::Question, EMessageButtons::YesNo),
              EMessageAnswer::No);
    // Called through the CLogFileUi reference. The question is written with "(answered No)" and
    // the call returns false.
    EXPECT_FALSE(static_cast<CLogFileUi&>(messages).AskYesNo("Clear?", "CORVANE QUESTION"));
    // These three write nothing and do not run the hook, since the output holds four lines and the
    // hook count stays 4.
    EXPECT_FALSE(messages.ChooseFile({}));
    EXPECT_FALSE(messages.ChooseFolder("t"));
    EXPECT_FALSE(messages.OpenWithDesktop("/tmp"));
    EXPECT_EQ(out.str(), "corvane-logger: CRITICAL ERROR MODUL SERIAL: No such file\n\nPort: "
                         "/dev/x\n"
                         "corvane-logger: Corvane: Sure?\n"
                         "corvane-logger: Q: Sure?\n"
                         "corvane-logger: CORVANE QUESTION: Clear? (answered No)\n");
    EXPECT_EQ(before, 4);
    EXPECT_EQ(messages.MessageCount(), 4);
}

TEST(QueueNotifyTargetTest, QueuesLinkAndErrorMessagesButNotEachTelegram) {
    // The number given to the constructor is the one whose posts are not queued; all other numbers
    // are queued.
    logger::CQueueNotifyTarget target(0x8004);
    target.PostMessage(0x8004, 0, 0);
    target.PostMessage(0x8003, 607, 0);
    target.PostMessage(0x8010, 1, 1234);
    std::deque<logger::SNotifyMessage> out;
    // A zero wait hands over at once what is queued, in post order. Here that is 0x8003 and then
    // 0x8010, so out[1] carries the lParam 1234.
    target.Wait(0ms, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].message, 0x8003u);
    EXPECT_EQ(out[0].wParam, 607u);
    EXPECT_EQ(out[1].lParam, 1234);
}

TEST(QueueNotifyTargetTest, AnIdleWaitEndsWithTheFirstTelegram) {
    logger::CQueueNotifyTarget target(0x8004);
    std::deque<logger::SNotifyMessage> out;
    std::thread poster([&] {
        std::this_thread::sleep_for(100ms);
        target.PostMessage(0x8004, 0, 0);
    });
    const auto start = std::chrono::steady_clock::now();
    // The third argument true makes this an idle wait, which the constructor's number ends early.
    // The 5 s bound is far below the 10 s asked, so a wait that ran its full time fails.
    target.Wait(10s, out, true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    poster.join();
    // The post that ended the wait is not put into the queue.
    EXPECT_TRUE(out.empty());
    // A busy wait is not shortened by telegrams: it runs its time.
    const auto busy = std::chrono::steady_clock::now();
    target.PostMessage(0x8004, 0, 0);
    // With false, the same post neither ends the wait nor adds to out, so at least the full 50 ms
    // pass.
    target.Wait(50ms, out, false);
    EXPECT_GE(std::chrono::steady_clock::now() - busy, 50ms);
}

} // namespace
