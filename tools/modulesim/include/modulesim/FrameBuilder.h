#pragma once
// Frames the simulated module writes to the PC, built with the library's telegram class so
// that they follow the same layout and checksum as everything else.

#include "linkwell/Types.h"

#include <vector>

namespace modulesim {

// A radio telegram of one of the four-data-byte ORGs (RPS, 1BS, 4BS, CREC, SYS, MDA).
struct RadioTelegram {
    BYTE org = 0;
    DWORD data = 0; // DATA_BYTE3..DATA_BYTE0, DATA_BYTE3 in the top byte
    DWORD id = 0;
    BYTE status = 0;

    friend bool operator==(const RadioTelegram&, const RadioTelegram&) = default;
};

inline constexpr BYTE RADIO_FRAME_SIZE = 14;             // L = 11
inline constexpr BYTE SUBTELEGRAM_RADIO_FRAME_SIZE = 15; // L = 12, module type 1
inline constexpr BYTE ANSWER_DATA_BYTES = 9;             // answers are 14-byte frames

// A received radio telegram (kind 0). Without subtelegrams: 14 bytes, status at 12. With
// subtelegrams (module type 1): 15 bytes, status at 12, `subtelegrams` at 13, checksum at 14.
std::vector<BYTE> buildRadioFrame(const RadioTelegram& t, bool withSubtelegrams = false,
                                  BYTE subtelegrams = 1);

// A command answer (kind 4) with command code `code`; `data` (at most 9 bytes) is padded
// with zeros to 9 data bytes.
std::vector<BYTE> buildAnswerFrame(BYTE code, const std::vector<BYTE>& data);

// The low 8 bits of the sum of positions 2 .. size-2 (the checksum position is the last).
BYTE frameChecksum(const std::vector<BYTE>& frame);

} // namespace modulesim
