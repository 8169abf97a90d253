/*
 * Turns the back end's line settings into a termios block and writes it to an open port.
 * BuildSerialTermios checks the ranges first and then starts from cfmakeraw. It sets the character
 * size, stop bits, parity, flow control and the VMIN/VTIME pair, and looks the rate up in a fixed
 * table. ApplySerialLineSettings reads the port's current attributes, has them rebuilt, writes
 * them at once, and only then sets a rate missing from the table. A pseudo-terminal may refuse
 * that rate without failing the call.
 */
#include "SerialLineSettings.h"

#include "SerialCustomBaud.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

struct SpeedEntry {
    DWORD rate;
    speed_t code;
};

// Only rates listed here get a termios constant; StandardSpeed scans it linearly, so 14400, for
// example, finds no entry and takes the custom-rate path.
constexpr SpeedEntry kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool StandardSpeed(DWORD rate, speed_t& code) {
    for (const SpeedEntry& entry : kSpeeds) {
        if (entry.rate == rate) {
            code = entry.code;
            return true;
        }
    }
    return false;
}

// Unix98 pseudo-terminal slaves (majors 136 to 143) and the legacy ones (major 3).
bool IsPseudoTerminal(int fd) {
    struct stat info {};
    // Pipes, sockets and regular files fail the S_ISCHR test and count as no pseudo-terminal, so a
    // custom-rate failure on them is reported.
    if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
        return false;
    }
    const unsigned int devMajor = major(info.st_rdev);
    return devMajor == 3 || (devMajor >= 136 && devMajor <= 143);
}

tcflag_t DataBitsFlag(BYTE dataBits) {
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    // BuildSerialTermios has already rejected anything outside 5 to 8, so only 8 reaches this
    // branch.
    default:
        return CS8;
    }
}

} // namespace

int BuildSerialTermios(const SerialLineSettings& settings, termios& tio, bool& customRate) {
    // The check runs before cfmakeraw, so on EINVAL `tio` is left exactly as it was passed in.
    if (settings.baudRate == 0 || settings.dataBits < 5 || settings.dataBits > 8 ||
        settings.stopBits > 2 || settings.parity > 4) {
        return EINVAL;
    }
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    // CSIZE is cleared first, because OR-ing CS5 onto a leftover CS8 would keep the CS8 bits.
    tio.c_cflag = (tio.c_cflag & ~CSIZE) | DataBitsFlag(settings.dataBits);
    // 1.5 stop bits has no flag of its own; with 5 data bits the UART sends 1.5 for CSTOPB.
    if (settings.stopBits != 0) {
        tio.c_cflag |= CSTOPB;
    } else {
        tio.c_cflag &= ~CSTOPB;
    }
    // All parity bits are cleared first, so going from mark (PARENB|PARODD|CMSPAR) to none leaves
    // no stray CMSPAR behind.
    tio.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (settings.parity) {
    case 1:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case 2:
        tio.c_cflag |= PARENB;
        break;
    case 3:
        tio.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case 4:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    // Input parity checking is on only when a parity bit is actually on the line.
    if (settings.parity != 0) {
        tio.c_iflag |= INPCK;
    } else {
        tio.c_iflag &= ~INPCK;
    }
    // Only 1 turns on CRTSCTS; 2 and any other value run without flow control.
    if (settings.flowControl == 1) {
        tio.c_cflag |= CRTSCTS;
    } else {
        tio.c_cflag &= ~CRTSCTS;
    }
    // With O_NONBLOCK a read never waits; VMIN 1 makes an empty port read as EAGAIN, so
    // that a read of 0 bytes means only one thing: the port has hung up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;

    // A custom rate skips cfsetispeed and cfsetospeed, so the speed fields keep the values read
    // from the port.
    speed_t code = B0;
    customRate = !StandardSpeed(settings.baudRate, code);
    if (!customRate && (cfsetispeed(&tio, code) != 0 || cfsetospeed(&tio, code) != 0)) {
        return EINVAL;
    }
    return 0;
}

int ApplySerialLineSettings(int fd, const SerialLineSettings& settings) {
    termios tio{};
    // A descriptor that is no terminal fails here with its errno, before anything is changed.
    if (tcgetattr(fd, &tio) != 0) {
        return errno;
    }
    bool customRate = false;
    if (const int err = BuildSerialTermios(settings, tio, customRate); err != 0) {
        return err;
    }
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        return errno;
    }
    // The custom rate is set after tcsetattr, so writing `tio`, whose speed fields were left as
    // read, cannot replace it.
    if (customRate) {
        const int err = SetCustomBaudRate(fd, settings.baudRate);
        // On failure for a real port the other settings stay applied even though the error is
        // returned.
        if (err != 0 && !IsPseudoTerminal(fd)) {
            return err;
        }
    }
    return 0;
}
