#pragma once

#include "linkwell/Types.h"

#include <array>
#include <vector>

namespace modulesim {

// Command and answer codes of the configurable sensor module, which shares the serial
// frame of the transceiver but has a command set of its own.
namespace sensor {
inline constexpr BYTE READ = 0x40;                    // answered with version, identity, thresholds
inline constexpr BYTE WRITE_MANUFACTURER_CODE = 0x01; // code (3 bytes), then the guard bytes
inline constexpr BYTE WRITE_THRESHOLDS = 0x02;        // AD2, AD1, AD0, then six zero bytes

inline constexpr BYTE ANSWER_IDENTITY = 0x00;
inline constexpr BYTE ANSWER_THRESHOLDS = 0x01;
inline constexpr BYTE ANSWER_WRITE_FAILED = 0x19;
inline constexpr BYTE ANSWER_WRITE_CONFIRMED = 0x58;
inline constexpr BYTE ANSWER_VERSION = 0x8C;

// The six bytes the firmware wants after a manufacturer code ("SNV72!" in ASCII), so that a
// stray 0x01 command cannot change the code.
inline constexpr std::array<BYTE, 6> MANUFACTURER_CODE_GUARD{0x53, 0x4E, 0x56, 0x37, 0x32, 0x21};
// Manufacturer codes are 11 bits wide.
inline constexpr DWORD MAX_MANUFACTURER_CODE = 0x7FF;
} // namespace sensor

// What the simulated sensor module remembers between commands (for one run).
struct SensorModuleState {
    std::array<BYTE, 4> version{2, 0, 0x0A, 1}; // firmware version, DB3..DB0
    DWORD chipId = 0x01020304;
    DWORD manufacturerCode = 0x00B;
    std::array<BYTE, 3> thresholds{0x10, 0x20, 0x30}; // AD0, AD1, AD2

    friend bool operator==(const SensorModuleState&, const SensorModuleState&) = default;
};

// The sensor module's command interpreter: turns one frame from the PC into the answer
// frames (kind 4, 14 bytes each) the module sends back, in order. READ gets three answers;
// a write gets the confirmation 0x58 once it is carried out, or 0x19 when its guard or
// padding bytes are wrong or the manufacturer code is wider than 11 bits (the state then
// stays as it was). Other commands, and frames that are not commands, get no answer.
// Not synchronised: one thread at a time.
class SensorModuleResponder {
public:
    explicit SensorModuleResponder(SensorModuleState initial);

    std::vector<std::vector<BYTE>> answer(const std::vector<BYTE>& frame);

    const SensorModuleState& state() const { return m_state; }

private:
    SensorModuleState m_state;
};

} // namespace modulesim
