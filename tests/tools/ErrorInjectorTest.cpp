/*
 * Tests ErrorInjector on one fixed radio frame: each check copies the frame, passes the copy and a
 * seeded std::mt19937 to apply, then compares the returned FrameFault with what happened to the
 * bytes. The constructor's two arguments act as the chance of a checksum error and of a framing
 * error, as the runs with (0, 0), (1, 0), (0, 1) and (0.2, 0.1) show. The last test also requires
 * that the same seed gives the same fault sequence.
 */
#include "modulesim/ErrorInjector.h"

#include "modulesim/FrameBuilder.h"

#include "PcPort.h"

#include <gtest/gtest.h>

using namespace modulesim;

namespace {

// Shared input. Every iteration copies it before apply, so a change made in one round never
// carries into the next.
const std::vector<BYTE> FRAME = buildRadioFrame({5, 0x30000000, 0x00123456, 0x30});

TEST(ErrorInjector, LeavesFramesAloneAtRateZero) {
    ErrorInjector injector(0, 0);
    std::mt19937 rng(1);
    for (int i = 0; i < 100; ++i) {
        std::vector<BYTE> f = FRAME;
        // With both rates zero, apply must report None and leave the copy byte-equal to the
        // original, checked over 100 draws.
        EXPECT_EQ(injector.apply(f, rng), FrameFault::None);
        EXPECT_EQ(f, FRAME);
    }
}

TEST(ErrorInjector, ChecksumErrorChangesOnlyTheChecksum) {
    ErrorInjector injector(1, 0);
    std::mt19937 rng(1);
    for (int i = 0; i < 200; ++i) {
        std::vector<BYTE> f = FRAME;
        ASSERT_EQ(injector.apply(f, rng), FrameFault::ChecksumError);
        ASSERT_EQ(f.size(), FRAME.size());
        // The comparison stops one byte before the end, so only the last byte, the checksum, may
        // differ; checksumRight then proves that it does.
        EXPECT_TRUE(std::equal(f.begin(), f.end() - 1, FRAME.begin()));
        EXPECT_FALSE(testutil::checksumRight(f));
    }
}

TEST(ErrorInjector, FramingErrorLeavesNoCompleteFrame) {
    ErrorInjector injector(0, 1);
    std::mt19937 rng(1);
    bool sawCut = false, sawStray = false;
    for (int i = 0; i < 200; ++i) {
        std::vector<BYTE> f = FRAME;
        ASSERT_EQ(injector.apply(f, rng), FrameFault::FramingError);
        ASSERT_FALSE(f.empty());
        // Strictly shorter than FRAME, so whatever is left can never hold the whole frame.
        ASSERT_LT(f.size(), FRAME.size());
        // std::equal reads only f.size() bytes of FRAME, so a match means f is a leading piece of
        // the frame.
        if (std::equal(f.begin(), f.end(), FRAME.begin())) {
            sawCut = true; // the first part of the frame
        } else {
            sawStray = true;
            for (BYTE b : f)
                EXPECT_NE(b, 0xA5) << "stray bytes never look like a frame start";
        }
    }
    // With seed 1 and 200 draws, both kinds of framing fault must turn up: a cut-off start and
    // stray bytes.
    EXPECT_TRUE(sawCut);
    EXPECT_TRUE(sawStray);
}

TEST(ErrorInjector, HitsTheChosenRatesAndRepeatsWithTheSeed) {
    ErrorInjector injector(0.2, 0.1);
    auto count = [&](unsigned seed, std::vector<FrameFault>& faults) {
        std::mt19937 rng(seed);
        int checksum = 0, framing = 0;
        for (int i = 0; i < 10000; ++i) {
            std::vector<BYTE> f = FRAME;
            faults.push_back(injector.apply(f, rng));
            checksum += faults.back() == FrameFault::ChecksumError;
            framing += faults.back() == FrameFault::FramingError;
        }
        return std::make_pair(checksum, framing);
    };
    std::vector<FrameFault> first, second;
    const auto [checksum, framing] = count(42, first);
    // 10000 frames at rate 0.2 expect about 2000 checksum errors, with ±300 allowed; at 0.1 about
    // 1000 framing errors, with ±200 allowed.
    EXPECT_NEAR(checksum, 2000, 300);
    EXPECT_NEAR(framing, 1000, 200);
    // The same injector and the same seed must repeat the whole fault sequence exactly.
    count(42, second);
    EXPECT_EQ(first, second);
}

} // namespace
