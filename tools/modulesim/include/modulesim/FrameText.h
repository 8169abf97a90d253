#pragma once
// One-line descriptions of frames for the simulator's log.

#include "linkwell/Types.h"

#include <string>
#include <vector>

namespace modulesim {

// "A5 5A 0B ..." (upper-case hexadecimal, one blank between bytes).
std::string hexBytes(const std::vector<BYTE>& bytes);

// Name of a transceiver command code ("RD_IDBASE"), or "command 0x42" for an unknown one.
std::string commandName(BYTE code);

// What a frame is, e.g. "RRT 4BS-SNV7x id 0012A002 data 00 00 79 08 status 00" or
// "TCT RD_IDBASE"; the raw bytes follow after " | ".
std::string describeFrame(const std::vector<BYTE>& frame);

} // namespace modulesim
