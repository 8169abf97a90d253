/*
 * Exercises CTelegramQueue, a bounded FIFO of BasicTelegram. Append moves a whole batch in and
 * reports how many telegrams it accepted and dropped, and Take removes the oldest into a caller's
 * telegram and can report the count held just before. Append accepts a telegram while the queue
 * holds no more than the limit, so at most limit + 1 are held. Several tests prime the queue with
 * one Append and one Take before the step under test.
 */
#include "TelegramQueue.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <vector>

using TelegramStructure::BasicTelegram;

namespace {

// Telegrams told apart by their ID, which counts on from `first`.
std::vector<BasicTelegram> Batch(std::size_t count, DWORD first) {
    std::vector<BasicTelegram> batch(count);
    for (std::size_t i = 0; i < count; ++i)
        batch[i].m_id = first + static_cast<DWORD>(i);
    return batch;
}

std::vector<DWORD> TakeIds(CTelegramQueue& queue) {
    std::vector<DWORD> ids;
    BasicTelegram t;
    // Drains in order; Take returns false once the queue is empty.
    while (queue.Take(&t, nullptr))
        ids.push_back(t.m_id);
    return ids;
}

std::vector<DWORD> Ids(DWORD first, std::size_t count) {
    std::vector<DWORD> ids;
    for (std::size_t i = 0; i < count; ++i)
        ids.push_back(first + static_cast<DWORD>(i));
    return ids;
}

// alreadyHeld is what remains after priming, batch is the size of the second Append, and accepted
// is the count expected from it.
struct LimitCase {
    const char* what;
    DWORD limit;
    std::size_t alreadyHeld;
    std::size_t batch;
    std::size_t accepted;
};

TEST(TelegramQueueTest, BatchIsAcceptedWhileTheQueueHoldsAtMostTheLimit) {
    // Worked case: limit 10 with 8 held accepts 3, because each telegram goes in while the size is
    // at most 10, which stops it at 11.
    const LimitCase cases[] = {
        {"empty queue, batch fits", 10, 0, 5, 5},
        {"batch fills limit + 1", 10, 0, 11, 11},
        {"batch beyond limit + 1", 10, 0, 20, 11},
        {"held + batch beyond", 10, 8, 5, 3},
        {"held exactly the limit: one more", 10, 10, 5, 1},
        {"limit 0 takes one", 0, 0, 3, 1},
        {"limit 2 and nobody draining: the fourth is dropped", 2, 0, 4, 3},
        {"largest limit", std::numeric_limits<DWORD>::max(), 3, 4, 4},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        CTelegramQueue queue;
        queue.SetLimit(c.limit);
        // What is held is taken in part already, so both sides of the queue hold some.
        std::vector<BasicTelegram> held = Batch(c.alreadyHeld + 1, 0);
        // Appending alreadyHeld + 1 and taking one leaves exactly alreadyHeld, so the later Append
        // lands on a queue that has already been taken from.
        ASSERT_EQ(queue.Append(held).accepted, c.alreadyHeld + 1);
        BasicTelegram first;
        ASSERT_TRUE(queue.Take(&first, nullptr));
        EXPECT_EQ(first.m_id, 0u);

        std::vector<BasicTelegram> batch = Batch(c.batch, 1000);
        const CTelegramQueue::AppendResult r = queue.Append(batch);
        EXPECT_EQ(r.accepted, c.accepted);
        EXPECT_EQ(r.dropped, c.batch - c.accepted);
        // Append empties the caller's vector whether or not every telegram was accepted.
        EXPECT_TRUE(batch.empty());
        EXPECT_EQ(queue.Size(), c.alreadyHeld + c.accepted);

        std::vector<DWORD> expected = Ids(1, c.alreadyHeld);
        const std::vector<DWORD> accepted = Ids(1000, c.accepted);
        expected.insert(expected.end(), accepted.begin(), accepted.end());
        EXPECT_EQ(TakeIds(queue), expected) << "the oldest first, the dropped ones the last";
    }
}

TEST(TelegramQueueTest, TakeReportsTheCountBeforeEachRemoval) {
    CTelegramQueue queue;
    queue.SetLimit(100);
    std::vector<BasicTelegram> a = Batch(3, 1);
    queue.Append(a);
    BasicTelegram t;
    // 99 is a sentinel showing that Take writes the count.
    UINT count = 99;
    ASSERT_TRUE(queue.Take(&t, &count));
    EXPECT_EQ(count, 3u);
    // More arrives while the consumer still has telegrams of the first hand-over.
    std::vector<BasicTelegram> b = Batch(2, 4);
    queue.Append(b);
    std::vector<UINT> counts;
    std::vector<DWORD> ids;
    while (queue.Take(&t, &count)) {
        counts.push_back(count);
        ids.push_back(t.m_id);
    }
    // Of the first 3, 2 remain and 2 more arrive, so the count before each Take runs 4, 3, 2, 1,
    // covering both the remaining and the newly appended telegrams.
    EXPECT_EQ(counts, (std::vector<UINT>{4, 3, 2, 1}));
    EXPECT_EQ(ids, (std::vector<DWORD>{2, 3, 4, 5}));
    // The final, failing Take on the empty queue overwrote the count with 0.
    EXPECT_EQ(count, 0u);
}

TEST(TelegramQueueTest, EmptyQueueLeavesTheTargetAlone) {
    CTelegramQueue queue;
    BasicTelegram t;
    t.m_id = 0x1234;
    UINT count = 99;
    EXPECT_FALSE(queue.Take(&t, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(t.m_id, 0x1234u);
}

TEST(TelegramQueueTest, TakenTelegramsMakeRoomAgain) {
    CTelegramQueue queue;
    queue.SetLimit(1);
    std::vector<BasicTelegram> a = Batch(5, 1);
    // With limit 1, the first telegram goes in at size 0 and the second at size 1, and the third
    // is refused at size 2.
    EXPECT_EQ(queue.Append(a).accepted, 2u);
    std::vector<BasicTelegram> full = Batch(1, 5);
    EXPECT_EQ(queue.Append(full).dropped, 1u) << "limit + 1 held: nothing more";
    BasicTelegram t;
    ASSERT_TRUE(queue.Take(&t, nullptr));
    std::vector<BasicTelegram> b = Batch(5, 10);
    // After one Take the size is 1 again, so exactly one more fits.
    EXPECT_EQ(queue.Append(b).accepted, 1u);
    EXPECT_EQ(TakeIds(queue), (std::vector<DWORD>{2, 10}));
}

TEST(TelegramQueueTest, ClearDiscardsBothSides) {
    CTelegramQueue queue;
    queue.SetLimit(10);
    std::vector<BasicTelegram> a = Batch(3, 1);
    queue.Append(a);
    BasicTelegram t;
    ASSERT_TRUE(queue.Take(&t, nullptr)); // two stay with the consumer's share
    std::vector<BasicTelegram> b = Batch(3, 4);
    queue.Append(b);
    queue.Clear();
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_FALSE(queue.Take(&t, nullptr));
    std::vector<BasicTelegram> c = Batch(1, 7);
    queue.Append(c);
    EXPECT_EQ(TakeIds(queue), (std::vector<DWORD>{7}));
}

TEST(TelegramQueueTest, TelegramsKeepTheirContentAndTheTargetItsErrorHolder) {
    CTelegramQueue queue;
    queue.SetLimit(10);
    std::vector<BasicTelegram> batch(1);
    // A string too long for a short-string buffer checks that heap-held content arrives intact.
    batch[0].m_typeName = "A type name longer than any short-string buffer";
    batch[0].m_dataBytes = {1, 2, 3};
    batch[0].m_serialTelegram[5] = 0x77;
    queue.Append(batch);
    BasicTelegram out;
    out.encapsulateTCT(0x01, nullptr, 40); // leaves 609 in out's error holder
    ASSERT_TRUE(queue.Take(&out, nullptr));
    EXPECT_EQ(out.m_typeName, "A type name longer than any short-string buffer");
    EXPECT_EQ(out.m_dataBytes, (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(out.m_serialTelegram[5], 0x77);
    // Take fills the content fields but leaves the target's error code as encapsulateTCT set it.
    EXPECT_EQ(out.GetError(), TelegramStructure::ERR_TOO_MANY_DATA);
}

} // namespace
