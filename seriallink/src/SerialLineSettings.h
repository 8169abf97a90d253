#pragma once

#include "linkwell/Types.h"
#include "linkwell/linkwell_export.h"

#include <termios.h>

// Line settings of a serial port as the "Serial" back end's parameters give them.
struct SerialLineSettings {
    DWORD baudRate = 9600;
    BYTE dataBits = 8;    // 5 to 8
    BYTE stopBits = 0;    // 0 one, 1 one and a half (sent as two), 2 two
    BYTE parity = 0;      // 0 none, 1 odd, 2 even, 3 mark, 4 space
    BYTE flowControl = 0; // 1 CTS (RTS/CTS hardware handshake); 2 DSR and others: none
};

// Puts the terminal `fd` into raw mode with `settings`, receiver on, modem status lines
// ignored. The descriptor must be non-blocking: the caller waits with poll, and a read of
// 0 bytes then means a hang-up. Rates without a termios constant are set through the Linux
// arbitrary-rate interface; a pseudo-terminal that refuses such a rate is accepted anyway,
// since it has no line speed. Returns 0 or an errno value (EINVAL for a value outside the
// ranges above or a rate of 0).
int ApplySerialLineSettings(int fd, const SerialLineSettings& settings);

// Turns `tio` (as read from the port) into the raw-mode settings for `settings`; every
// flag not named here keeps its value. A rate without a termios constant leaves the speed
// fields alone and sets `customRate` (SetCustomBaudRate sets it after tcsetattr). Returns 0,
// or EINVAL for a value outside the ranges above or a rate of 0. Exported for the tests.
LINKWELL_EXPORT int BuildSerialTermios(const SerialLineSettings& settings, termios& tio,
                                       bool& customRate);
