#pragma once
// Kept apart from SerialLineSettings.h: its implementation uses the kernel's termios2
// definitions, which cannot share a file with <termios.h>.

#include "linkwell/Types.h"

// Sets an arbitrary line rate (bits per second) through the Linux termios2 interface.
// Returns 0 or an errno value.
int SetCustomBaudRate(int fd, DWORD baudRate);
