/*
 * Checks the silence watch for senders. Start sets the reference time, and Due(now) returns each
 * watched ID whose limit has strictly passed since its last reference, restarting that limit from
 * the moment it was reported. Heard drops an ID from the watch. Nothing is due before Start, and
 * when an ID is listed twice, its last limit is the one used.
 */
#include "logger/SilentSenders.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Clock = logger::CSilentSenders::Clock;

// Keeps the IDs in the order Due returned them, so comparisons also check the order.
std::vector<DWORD> Ids(const std::vector<logger::SSilentViolation>& due) {
    std::vector<DWORD> ids;
    for (const auto& v : due)
        ids.push_back(v.id);
    return ids;
}

TEST(SilentSendersTest, ASenderNeverHeardIsDueAfterEachOfItsLimits) {
    logger::CSilentSenders senders({{0xA1, 300}, {0xB2, 1000}});
    const Clock::time_point t0{};
    EXPECT_TRUE(senders.Due(t0 + 5s).empty()) << "nothing before the start";
    senders.Start(t0);
    // At exactly 300 ms nothing is due; at 301 ms it is, so the limit must be exceeded, not just
    // reached.
    EXPECT_TRUE(senders.Due(t0 + 300ms).empty()) << "due only once the limit has passed";
    const auto first = senders.Due(t0 + 301ms);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].id, 0xA1u);
    EXPECT_EQ(first[0].limitMs, 300);
    EXPECT_EQ(first[0].elapsedMs, 301);
    // The next limit runs from the violation, as for a sender that was heard once.
    EXPECT_TRUE(senders.Due(t0 + 600ms).empty());
    // 0xA1 was reported at 301 ms, so its next limit ends at 601 ms. 0xB2's 1000 ms limit has also
    // passed, so both IDs are due at 1100 ms.
    EXPECT_EQ(Ids(senders.Due(t0 + 1100ms)), (std::vector<DWORD>{0xA1, 0xB2}));
    const auto later = senders.Due(t0 + 1500ms);
    ASSERT_EQ(later.size(), 1u);
    // This is 0xA1 again, 400 ms after its report at 1100 ms. Its elapsed time still counts from
    // Start, because the sender was never heard.
    EXPECT_EQ(later[0].elapsedMs, 1500) << "the whole silence since the start";
}

TEST(SilentSendersTest, AHeardSenderIsNoLongerWatched) {
    logger::CSilentSenders senders({{0xA1, 300}, {0xB2, 300}, {0xA1, 500}});
    const Clock::time_point t0{};
    senders.Start(t0);
    senders.Heard(0xB2);
    // 0xA1 has a 500 ms limit, and 0xB2 was heard, so nothing is due at 400 ms.
    EXPECT_TRUE(senders.Due(t0 + 400ms).empty()) << "the last limit named counts";
    EXPECT_EQ(Ids(senders.Due(t0 + 501ms)), (std::vector<DWORD>{0xA1}));
    senders.Heard(0xA1);
    EXPECT_TRUE(senders.Due(t0 + 1h).empty());
}

} // namespace
