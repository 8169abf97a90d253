/*
 * Checks that FrameParser finds frames in a byte stream that arrives in arbitrary pieces through
 * feed, which appends each complete frame with a right checksum to the caller's vector. The
 * parameterised cases pair a stream with the frames expected from it. Each stream is fed in chunks
 * of 1, 3 and 7 bytes and then all at once, and every chunking must give the same result. The two
 * plain tests cover state kept between feeds: the pending bytes of an unfinished frame,
 * discardPending, and the discardedBytes and checksumErrors counters.
 */
#include "modulesim/FrameParser.h"

#include "PcPort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using modulesim::FrameParser;
using testing::ElementsAre;

namespace {

using Bytes = std::vector<BYTE>;

// The frame size is L + 3, where L is the low five bits of byte 2. With 9 data bytes, L = 11, so
// the frame is 14 bytes.
const Bytes TCT = testutil::commandFrame(0x58, Bytes(9, 0));       // 14 bytes
const Bytes SHORT_TCT = testutil::commandFrame(0x2A, {});          // L = 2, 5 bytes
const Bytes LONG_TCT = testutil::commandFrame(0x4B, Bytes(11, 0)); // L = 13, 16 bytes
const Bytes TRT = {0xA5, 0x5A, 0x6B, 0x05, 0x30, 0, 0, 0, 0, 0x12, 0x34, 0x56, 0x30, 0x6C};
// Kind 7 ends in an on-air check byte, not the frame checksum, and is always 14 bytes.
const Bytes AIR = {0xA5, 0x5A, 0xE8, 0xF6, 0x30, 0x00, 0x12, 0x34, 0x56, 0x30, 0x7F, 0, 0, 0};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// One parser is kept across all slices, so a frame split between feed calls must still be put
// together. The last slice is shorter. For example, a 14-byte TCT with chunk 3 is fed as 3, 3, 3,
// 3, 2.
std::vector<Bytes> parseAll(const Bytes& stream, size_t chunk) {
    FrameParser parser;
    std::vector<Bytes> frames;
    for (size_t i = 0; i < stream.size(); i += chunk)
        parser.feed(stream.data() + i, std::min(chunk, stream.size() - i), frames);
    return frames;
}

// name labels the case; stream is the raw input; frames lists the exact frames expected from it,
// in order.
struct StreamCase {
    const char* name;
    Bytes stream;
    std::vector<Bytes> frames;
};

// Test output names the case, not its bytes.
void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameParserStream : public testing::TestWithParam<StreamCase> {};

TEST_P(FrameParserStream, FindsExactlyTheGoodFramesWhateverTheChunking) {
    const StreamCase& c = GetParam();
    ASSERT_TRUE(testutil::checksumRight(TRT));
    // A chunk of size() + 1 feeds the whole stream in one call, since the min in parseAll caps the
    // only slice.
    for (size_t chunk : {size_t{1}, size_t{3}, size_t{7}, c.stream.size() + 1}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        EXPECT_EQ(parseAll(c.stream, chunk), c.frames);
    }
}

// Adding 1 with wrap-around always changes the last byte, so it can no longer match the sum.
Bytes withWrongChecksum(Bytes f) {
    f.back() = static_cast<BYTE>(f.back() + 1);
    return f;
}

// The garbage case puts 5A A5 straight before TRT's A5 5A, so a lone A5 must not be taken as a
// sync start. In the cut-off case, the next sync bytes fall inside the length the TCT header
// claimed. A header of A5 5A A0 gives kind 5 with L = 0, which yields no frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameParserStream,
    testing::Values(
        StreamCase{"one_frame", TCT, {TCT}},
        StreamCase{"frames_back_to_back",
                   concat({TRT, TCT, SHORT_TCT, LONG_TCT}),
                   {TRT, TCT, SHORT_TCT, LONG_TCT}},
        StreamCase{"air_frame_is_14_bytes_whatever_its_length", concat({AIR, TCT}), {AIR, TCT}},
        StreamCase{"garbage_before_and_between",
                   concat({{0x00, 0xA5, 0x11}, TCT, {0x5A, 0xA5}, TRT}),
                   {TCT, TRT}},
        StreamCase{"wrong_checksum_is_skipped_and_the_next_frame_found",
                   concat({withWrongChecksum(TCT), TRT}),
                   {TRT}},
        StreamCase{"cut_off_frame_followed_by_a_good_one",
                   concat({Bytes(TCT.begin(), TCT.begin() + 6), TRT}),
                   {TRT}},
        StreamCase{"length_zero_header_is_no_frame", concat({{0xA5, 0x5A, 0xA0}, TCT}), {TCT}},
        StreamCase{"incomplete_frame_is_not_reported", Bytes(TCT.begin(), TCT.end() - 1), {}}),
    [](const testing::TestParamInfo<StreamCase>& i) { return std::string(i.param.name); });

// Feeding 10 of TCT's 14 bytes leaves them pending. discardPending moves them to discardedBytes,
// and the 4 bytes left over must then be skipped as garbage ahead of TRT.
TEST(FrameParser, KeepsIncompleteFrameUntilDiscarded) {
    FrameParser parser;
    std::vector<Bytes> frames;
    parser.feed(TCT.data(), 10, frames);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(parser.pendingBytes(), 10u);
    parser.discardPending();
    EXPECT_EQ(parser.pendingBytes(), 0u);
    EXPECT_EQ(parser.discardedBytes(), 10u);
    // The rest of the broken frame alone is garbage, the next frame is found.
    const Bytes rest = concat({Bytes(TCT.begin() + 10, TCT.end()), TRT});
    parser.feed(rest.data(), rest.size(), frames);
    EXPECT_THAT(frames, ElementsAre(TRT));
}

// The broken frame counts once as a checksum error, and its full 14 bytes are counted as
// discarded.
TEST(FrameParser, CountsChecksumErrors) {
    FrameParser parser;
    std::vector<Bytes> frames;
    const Bytes stream = concat({withWrongChecksum(TCT), TCT});
    parser.feed(stream.data(), stream.size(), frames);
    EXPECT_THAT(frames, ElementsAre(TCT));
    EXPECT_EQ(parser.checksumErrors(), 1u);
    EXPECT_EQ(parser.discardedBytes(), TCT.size());
}

} // namespace
