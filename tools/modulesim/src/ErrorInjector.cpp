/*
 * Damages outgoing frames at set rates. apply makes one random draw per frame from the caller's
 * generator and then cuts or replaces the frame, corrupts its checksum, or leaves it alone,
 * reporting which through FrameFault. faultName gives the log name of each fault.
 */
#include "modulesim/ErrorInjector.h"

#include "linkwell/BasicTelegram.h"

namespace modulesim {

namespace {

constexpr int MAX_STRAY_BYTES = 6;

} // namespace

const char* faultName(FrameFault fault) {
    switch (fault) {
    case FrameFault::None:
        return "none";
    case FrameFault::ChecksumError:
        return "checksum error";
    case FrameFault::FramingError:
        return "framing error";
    case FrameFault::Interrupted:
        return "interrupted";
    }
    return "?";
}

ErrorInjector::ErrorInjector(double checksumErrorRate, double framingErrorRate)
    : m_checksumRate(checksumErrorRate), m_framingRate(framingErrorRate) {}

// One uniform draw chooses the fault. With framing 0.1 and checksum 0.2, a draw of 0.05 is a
// framing error, 0.25 a checksum error and 0.4 none. With both rates at 0, or an empty frame,
// nothing is drawn and the generator is left as it was.
FrameFault ErrorInjector::apply(std::vector<BYTE>& frame, std::mt19937& rng) const {
    if (frame.empty() || (m_checksumRate <= 0 && m_framingRate <= 0))
        return FrameFault::None;
    const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
    if (draw < m_framingRate) {
        // The coin is drawn even for a one-byte frame, which then always gets stray bytes instead.
        if (std::bernoulli_distribution(0.5)(rng) && frame.size() > 1) {
            // The first part of the frame, as when the line drops out.
            const auto keep = std::uniform_int_distribution<size_t>(1, frame.size() - 1)(rng);
            // keep lies in 1 to size-1, so at least one byte stays and at least one is lost.
            frame.resize(keep);
        } else {
            // Noise on the line; never a sync byte, so it cannot look like a frame start.
            const int count = std::uniform_int_distribution<int>(1, MAX_STRAY_BYTES)(rng);
            frame.clear();
            for (int i = 0; i < count; ++i) {
                auto b = static_cast<BYTE>(std::uniform_int_distribution<int>(0, 255)(rng));
                if (b == TelegramStructure::SYNC_BYTE1)
                    b = 0x00;
                frame.push_back(b);
            }
        }
        return FrameFault::FramingError;
    }
    if (draw < m_framingRate + m_checksumRate) {
        const auto offset = std::uniform_int_distribution<int>(1, 255)(rng);
        // Adding 1 to 255 modulo 256 always changes the last byte, so the checksum is certainly
        // wrong.
        frame.back() = static_cast<BYTE>(frame.back() + offset);
        return FrameFault::ChecksumError;
    }
    return FrameFault::None;
}

} // namespace modulesim
