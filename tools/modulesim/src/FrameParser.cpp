/*
 * Cuts a serial byte stream into frames. feed appends new bytes to a buffer kept between calls, so
 * a frame split across reads is completed by a later call, and it emits each complete frame whose
 * checksum is right. drop removes bytes from the front and counts them as discarded;
 * discardPending throws away whatever is left.
 */
#include "modulesim/FrameParser.h"

#include "linkwell/BasicTelegram.h"

#include <algorithm>

namespace modulesim {

namespace {

constexpr BYTE SYNC1 = TelegramStructure::SYNC_BYTE1;
constexpr BYTE SYNC2 = TelegramStructure::SYNC_BYTE2;
constexpr size_t AIR_FRAME_SIZE = 14;
constexpr int MIN_LENGTH = 2; // ORG and checksum

} // namespace

// Only dropped bytes are counted in m_discardedBytes; bytes taken out as frames are not.
void FrameParser::drop(size_t count) {
    count = std::min(count, m_buffer.size());
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(count));
    m_discardedBytes += count;
}

void FrameParser::discardPending() {
    drop(m_buffer.size());
}

void FrameParser::feed(const BYTE* data, size_t count, std::vector<std::vector<BYTE>>& frames) {
    m_buffer.insert(m_buffer.end(), data, data + count);
    for (;;) {
        // Find A5 5A; a trailing A5 may be the start of the next sync.
        size_t start = 0;
        // Bytes before the first sync pair are dropped. A lone first sync byte at the very end is
        // kept, in case the next read completes the pair.
        while (start < m_buffer.size()) {
            if (m_buffer[start] == SYNC1 &&
                (start + 1 == m_buffer.size() || m_buffer[start + 1] == SYNC2))
                break;
            ++start;
        }
        drop(start);
        if (m_buffer.size() < 3)
            return;

        const BYTE header = m_buffer[2];
        const int kind = header >> 5;
        const int length = header & 0x1F;
        size_t size = 0;
        // AIR frames have a fixed size of 14 bytes and get no checksum check. For other kinds the
        // low five header bits give the length: a length of 11 means 14 bytes.
        if (kind == TelegramStructure::KIND_AIR) {
            size = AIR_FRAME_SIZE;
        } else if (length < MIN_LENGTH) {
            drop(1);
            continue;
        } else {
            size = static_cast<size_t>(length) + 3;
        }
        // A corrupt length can make the parser wait for up to 34 bytes before the checksum can
        // reject the frame.
        if (m_buffer.size() < size)
            return;

        if (kind != TelegramStructure::KIND_AIR) {
            unsigned sum = 0;
            for (size_t i = 2; i + 1 < size; ++i)
                sum += m_buffer[i];
            if (static_cast<BYTE>(sum) != m_buffer[size - 1]) {
                ++m_checksumErrors;
                // Only one byte is dropped on a bad checksum, so a real frame that starts inside
                // the rejected bytes is still found.
                drop(1);
                continue;
            }
        }
        frames.emplace_back(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(size));
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(size));
    }
}

} // namespace modulesim
