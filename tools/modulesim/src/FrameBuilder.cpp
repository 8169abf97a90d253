/*
 * Builds serial frames with BasicTelegram and hands them out as byte vectors. The telegram's own
 * encapsulation fills the frame, then setKind writes the header kind the simulator sends and
 * recomputes the checksum. frameChecksum sums a frame's bytes in the same way.
 */
#include "modulesim/FrameBuilder.h"

#include "linkwell/BasicTelegram.h"

#include <algorithm>
#include <stdexcept>

namespace modulesim {

using TelegramStructure::BasicTelegram;

namespace {

// These values go in the top three header bits, the kind field that is read as header >> 5; the
// low five bits keep the length.
constexpr BYTE KIND_RRT_HEADER = 0x00;
constexpr BYTE KIND_RCT_HEADER = 0x80;

std::vector<BYTE> frameOf(const BasicTelegram& t) {
    // A frame is two sync bytes, the header, and m_length further bytes ending in the checksum,
    // hence m_length + 3.
    return {t.m_serialTelegram, t.m_serialTelegram + t.m_length + 3};
}

// Rewrites the header kind of a built frame and puts the checksum right again.
void setKind(BasicTelegram& t, BYTE kindBits) {
    // The header is written first because the checksum recomputed below must include the new
    // header byte.
    t.m_serialTelegram[2] = static_cast<BYTE>(kindBits | t.m_length);
    BYTE sum = 0;
    t.checksum(&sum);
    t.m_serialTelegram[t.m_length + 2] = sum;
}

} // namespace

std::vector<BYTE> buildRadioFrame(const RadioTelegram& r, bool withSubtelegrams,
                                  BYTE subtelegrams) {
    BasicTelegram t;
    t.m_length = withSubtelegrams ? 12 : TelegramStructure::RADIO_TELEGRAM_LENGTH;
    t.m_org = r.org;
    t.m_status = r.status;
    t.m_data = r.data;
    t.m_id = r.id;
    if (!t.encapsulateTRT())
        throw std::invalid_argument("radio telegram of an ORG without a four-byte layout");
    // With length 12 the frame is 15 bytes, and index 13 is the byte just before the checksum. It
    // is set before setKind so the checksum covers it.
    if (withSubtelegrams)
        t.m_serialTelegram[13] = subtelegrams;
    setKind(t, KIND_RRT_HEADER);
    return frameOf(t);
}

std::vector<BYTE> buildAnswerFrame(BYTE code, const std::vector<BYTE>& data) {
    if (data.size() > ANSWER_DATA_BYTES)
        throw std::invalid_argument("command answer with more than 9 data bytes");
    // Data shorter than ANSWER_DATA_BYTES is padded with zeros, so every answer frame has the same
    // length.
    BYTE body[ANSWER_DATA_BYTES] = {};
    std::copy(data.begin(), data.end(), body);
    BasicTelegram t;
    t.encapsulateTCT(code, body, ANSWER_DATA_BYTES);
    setKind(t, KIND_RCT_HEADER);
    return frameOf(t);
}

BYTE frameChecksum(const std::vector<BYTE>& frame) {
    unsigned sum = 0;
    // Sums from the header up to the byte before the checksum, modulo 256; a frame under three
    // bytes gives 0.
    for (size_t i = 2; i + 1 < frame.size(); ++i)
        sum += frame[i];
    return static_cast<BYTE>(sum);
}

} // namespace modulesim
