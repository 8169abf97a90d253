#pragma once

#include "linkwell/Types.h"

#include <random>
#include <vector>

namespace modulesim {

enum class FrameFault {
    None,
    ChecksumError, // the frame with its checksum byte changed
    FramingError,  // stray bytes or the first part of the frame instead of the frame
    Interrupted,   // the port stopped taking bytes in the middle of the frame
};

const char* faultName(FrameFault fault);

// Spoils a chosen fraction of the frames on purpose. Not synchronised: one thread at a time.
class ErrorInjector {
public:
    // Rates are fractions 0..1 of all frames; their sum should not exceed 1 (a framing
    // error is drawn first).
    ErrorInjector(double checksumErrorRate, double framingErrorRate);

    // Decides the fault of one frame and applies it to `frame` in place.
    FrameFault apply(std::vector<BYTE>& frame, std::mt19937& rng) const;

private:
    double m_checksumRate;
    double m_framingRate;
};

} // namespace modulesim
