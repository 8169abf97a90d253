// A port that relays frames heard by other receivers: each telegram keeps the name of the
// receiver that heard it, from the device through the buffer to the consumer, in order.

#include "FakeDevice.h"
#include "RelayingFakeDevice.h"
#include "TelegramQueue.h"
#include "linkwell/Linkwell.h"
#include "support/RecordingTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using TelegramStructure::BasicTelegram;

constexpr UINT kBuffered = 0x8004;
constexpr UINT kOverflow = 0x8003;

std::vector<BYTE> RadioFrame(DWORD id) {
    std::vector<BYTE> f{0xA5,
                        0x5A,
                        0x0B,
                        0x07,
                        1,
                        2,
                        3,
                        4,
                        static_cast<BYTE>(id >> 24),
                        static_cast<BYTE>(id >> 16),
                        static_cast<BYTE>(id >> 8),
                        static_cast<BYTE>(id),
                        0x00};
    unsigned sum = 0;
    for (size_t i = 2; i < f.size(); ++i)
        sum += f[i];
    f.push_back(static_cast<BYTE>(sum));
    return f;
}

const char* const kReceivers[] = {"floor-1", "floor-2", "wing b"};

std::string ReceiverOf(DWORD id) {
    return kReceivers[id % 3];
}

TEST(RelayedReceiverTest, EveryTelegramOfABurstKeepsItsReceiverInOrder) {
    CLinkwell link;
    auto owned = std::make_unique<CRelayingFakeDevice>();
    CRelayingFakeDevice* relay = owned.get();
    ASSERT_TRUE(link.AttachDevice(std::move(owned)));
    ASSERT_TRUE(link.Open("relay0", nullptr));
    testutil::RecordingTarget target;
    constexpr DWORD kCount = 300;
    // The whole burst is there before the thread starts, so that it is read in one go
    // and handed over in several batches before the consumer takes anything.
    for (DWORD id = 1; id <= kCount; ++id)
        relay->FeedFrom(ReceiverOf(id), RadioFrame(id));
    ASSERT_TRUE(link.StartReceivingTelegrams(&target, 1000, kBuffered, kOverflow));
    ASSERT_TRUE(target.waitFor(kBuffered, kCount));
    link.StopReceivingTelegrams(TRUE);

    BasicTelegram t;
    UINT count = 0;
    std::string receiver = "stale";
    for (DWORD id = 1; id <= kCount; ++id) {
        ASSERT_TRUE(link.GetTelegramFromBuffer(&t, &count, &receiver)) << id;
        ASSERT_EQ(t.m_id, id);
        EXPECT_EQ(receiver, ReceiverOf(id)) << "telegram " << id;
    }
    EXPECT_FALSE(link.GetTelegramFromBuffer(&t, &count, &receiver));
}

TEST(RelayedReceiverTest, APortThatRelaysNothingGivesNoReceiver) {
    CLinkwell link;
    auto owned = std::make_unique<CFakeDevice>();
    CFakeDevice* fake = owned.get();
    ASSERT_TRUE(link.AttachDevice(std::move(owned)));
    ASSERT_TRUE(link.Open("fake0", nullptr));
    testutil::RecordingTarget target;
    fake->Feed(RadioFrame(7));
    ASSERT_TRUE(link.StartReceivingTelegrams(&target, 100, kBuffered, kOverflow));
    ASSERT_TRUE(target.waitFor(kBuffered, 1));
    link.StopReceivingTelegrams(TRUE);

    BasicTelegram t;
    UINT count = 0;
    std::string receiver = "left from before";
    ASSERT_TRUE(link.GetTelegramFromBuffer(&t, &count, &receiver));
    EXPECT_EQ(t.m_id, 7u);
    EXPECT_EQ(receiver, "");
}

// Batches with and without names, appended while the consumer has not taken anything and
// while it has: the names stay with their telegrams, dropped telegrams take theirs along.
TEST(RelayedReceiverTest, QueueKeepsNamesBesideTheirTelegrams) {
    CTelegramQueue queue;
    queue.SetLimit(5); // holds 6
    const auto batch = [](DWORD first, size_t count) {
        std::vector<BasicTelegram> b(count);
        for (size_t i = 0; i < count; ++i)
            b[i].m_id = first + static_cast<DWORD>(i);
        return b;
    };
    auto a = batch(1, 2);
    std::vector<std::string> none;
    queue.Append(a, none);
    auto b = batch(3, 2);
    std::vector<std::string> bNames{"r3", "r4"};
    queue.Append(b, bNames);
    EXPECT_TRUE(bNames.empty());

    BasicTelegram t;
    std::string receiver = "x";
    ASSERT_TRUE(queue.Take(&t, nullptr, &receiver));
    EXPECT_EQ(t.m_id, 1u);
    EXPECT_EQ(receiver, "");

    auto c = batch(5, 1);
    queue.Append(c, none);
    auto d = batch(6, 4);
    std::vector<std::string> dNames{"r6", "r7", "r8", "r9"};
    const CTelegramQueue::AppendResult r = queue.Append(d, dNames);
    EXPECT_EQ(r.accepted, 2u);
    EXPECT_EQ(r.dropped, 2u);

    const std::vector<std::pair<DWORD, std::string>> expected{{2, ""}, {3, "r3"}, {4, "r4"},
                                                              {5, ""}, {6, "r6"}, {7, "r7"}};
    for (const auto& [id, name] : expected) {
        ASSERT_TRUE(queue.Take(&t, nullptr, &receiver)) << id;
        EXPECT_EQ(t.m_id, id);
        EXPECT_EQ(receiver, name) << id;
    }
    EXPECT_FALSE(queue.Take(&t, nullptr, &receiver));

    // Named telegrams taken without asking for names leave nothing behind for later ones.
    auto e = batch(10, 1);
    std::vector<std::string> eNames{"r10"};
    queue.Append(e, eNames);
    ASSERT_TRUE(queue.Take(&t, nullptr));
    auto f = batch(11, 1);
    queue.Append(f, none);
    ASSERT_TRUE(queue.Take(&t, nullptr, &receiver));
    EXPECT_EQ(t.m_id, 11u);
    EXPECT_EQ(receiver, "");
}

} // namespace
