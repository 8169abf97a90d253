#pragma once

#include "linkwell/Types.h"

#include <array>
#include <optional>
#include <vector>

namespace modulesim {

// Command codes of the transceiver (the ORG of a command frame) and its answer codes.
namespace command {
inline constexpr BYTE WR_BOOTLOADER_START = 0x00;
inline constexpr BYTE SET_RX_SENSITIVITY = 0x08;
inline constexpr BYTE SLEEP = 0x09;
inline constexpr BYTE RESET = 0x0A;
inline constexpr BYTE WR_DB_RESET_STATISTICS = 0x10;
inline constexpr BYTE WR_DB_TRACE_ON = 0x11;
inline constexpr BYTE WR_DB_TRACE_OFF = 0x12;
inline constexpr BYTE WR_DB_MEMORY = 0x13;
inline constexpr BYTE SET_IDBASE = 0x18;
inline constexpr BYTE MODEM_ON = 0x28;
inline constexpr BYTE MODEM_OFF = 0x2A;
inline constexpr BYTE WR_TEST = 0x30;
inline constexpr BYTE RD_RX_SENSITIVITY = 0x48;
inline constexpr BYTE RD_SYS_SERIAL_SPEED = 0x49;
inline constexpr BYTE RD_SYS_SW_VERSION = 0x4B;
inline constexpr BYTE RD_DB_ERROR_STATISTICS = 0x50;
inline constexpr BYTE RD_DB_MEMORY = 0x51;
inline constexpr BYTE RD_IDBASE = 0x58;
inline constexpr BYTE RD_MODEM_STATUS = 0x68;
inline constexpr BYTE WAKE = 0xFF;
} // namespace command

namespace answer {
inline constexpr BYTE ERR = 0x19; // command refused (bad parameter)
inline constexpr BYTE OK = 0x58;  // setting command done
inline constexpr BYTE RX_SENSITIVITY = 0x88;
inline constexpr BYTE SERIAL_SPEED = 0x8A;
inline constexpr BYTE SW_VERSION = 0x8C;
inline constexpr BYTE IDBASE = 0x98;
inline constexpr BYTE MODEM_STATUS = 0xA8;
// The simulated module keeps no error statistics: every counter of this answer is 0.
inline constexpr BYTE ERROR_STATISTICS = 0x90;
} // namespace answer

// Serial speed code answered to RD_SYS_SERIAL_SPEED: 9600 baud.
inline constexpr BYTE SERIAL_SPEED_9600 = 0x40;

// What the simulated transceiver remembers between commands.
struct ModuleState {
    DWORD baseId = 0;
    BYTE sensitivity = 1; // 0 LOW, 1 HIGH
    bool modemOn = false;
    WORD modemId = 0;
    std::array<BYTE, 4> softwareVersion{};

    friend bool operator==(const ModuleState&, const ModuleState&) = default;
};

// The transceiver's command interpreter: turns one frame from the PC into the answer frame
// the module sends back. Reads answer with their own code (0x98, 0x8C, 0x88, 0x8A, 0xA8,
// 0x90);
// setting commands are carried out and acknowledged with 0x58, or refused with 0x19 when
// a parameter is out of range; commands without a known answer, and frames that are not
// commands (kind 5), get none. Not synchronised: one thread at a time.
class CommandResponder {
public:
    explicit CommandResponder(ModuleState initial);

    // The answer frame (kind 4, 14 bytes) for `frame`, or nothing.
    std::optional<std::vector<BYTE>> answer(const std::vector<BYTE>& frame);

    const ModuleState& state() const { return m_state; }

private:
    std::vector<BYTE> execute(BYTE code, const std::vector<BYTE>& data, bool& answered);

    ModuleState m_state;
};

} // namespace modulesim
