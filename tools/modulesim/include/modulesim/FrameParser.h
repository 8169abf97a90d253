#pragma once

#include "linkwell/Types.h"

#include <cstdint>
#include <vector>

namespace modulesim {

// Cuts the byte stream the PC writes into frames, the way the module firmware does: it
// looks for the sync bytes A5 5A, takes L+3 bytes by the header (always 14 for kind 7,
// whose last byte is an on-air check, not the frame checksum) and checks the checksum.
// Garbage and frames with a wrong checksum are skipped by searching the next A5 5A, so one
// broken frame never hides the good one behind it. Not synchronised: one thread at a time.
class FrameParser {
public:
    // Appends the complete frames found so far to `frames`, oldest first. Bytes of an
    // incomplete frame stay pending until the next call.
    void feed(const BYTE* data, size_t count, std::vector<std::vector<BYTE>>& frames);

    // Drops the bytes of an incomplete frame (the line went silent in its middle).
    void discardPending();

    size_t pendingBytes() const { return m_buffer.size(); }
    // Bytes skipped while searching for sync bytes, including the bytes of dropped frames.
    std::uint64_t discardedBytes() const { return m_discardedBytes; }
    // Frames whose checksum did not match (counted once per rejected sync position).
    std::uint64_t checksumErrors() const { return m_checksumErrors; }

private:
    void drop(size_t count);

    std::vector<BYTE> m_buffer;
    std::uint64_t m_discardedBytes = 0;
    std::uint64_t m_checksumErrors = 0;
};

} // namespace modulesim
