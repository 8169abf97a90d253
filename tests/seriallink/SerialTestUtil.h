#pragma once
// Helpers shared by the serial back end's tests.

#include "SerialDevice.h"

#include <array>
#include <cerrno>

constexpr UINT kBadDescriptor = SERIAL_ERR_SYSTEM + EBADF;

// The argument block of CallFunction, as the facade passes it: 32 bytes, the first three set.
inline std::array<BYTE, 32> Args(BYTE b0, BYTE b1 = 0, BYTE b2 = 0) {
    std::array<BYTE, 32> args{};
    args[0] = b0;
    args[1] = b1;
    args[2] = b2;
    return args;
}
