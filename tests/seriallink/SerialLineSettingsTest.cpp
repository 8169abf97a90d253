/*
 * Checks that BuildSerialTermios turns a SerialLineSettings into terminal flags on top of an
 * existing termios, switches it to raw mode, and refuses out-of-range settings with EINVAL. Every
 * case starts from the same cooked terminal. So each flag found cleared proves the function
 * cleared it, and each flag still set proves it was left alone. Rates without a termios constant
 * come back through the customRate output instead of the speed fields.
 */
#include "SerialLineSettings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// A terminal as a port might report it before configuration: cooked, with odd flags set.
termios CookedTerminal() {
    termios tio{};
    tio.c_iflag = ICRNL | IXON | ISTRIP | INPCK;
    tio.c_oflag = OPOST | ONLCR;
    tio.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    tio.c_cflag = CS7 | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | HUPCL;
    // 1200 is not among the tested rates, so a speed still reading B1200 afterwards shows the
    // function set none.
    cfsetispeed(&tio, B1200);
    cfsetospeed(&tio, B1200);
    return tio;
}

struct BuildCase {
    SerialLineSettings settings;
    tcflag_t size;
    tcflag_t parityFlags; // of PARENB | PARODD | CMSPAR
    bool twoStopBits;
    bool rtsCts;
    speed_t speed; // B0: a rate without a termios constant
};

TEST(SerialLineSettings, MapsEveryParameterToTheTerminalFlags) {
    // The fourth field selects parity as the expected flags show (0 none, 1 odd, 2 even, 3 mark, 4
    // space), and a nonzero third field gives CSTOPB in these cases.
    const BuildCase cases[] = {
        {{9600, 8, 0, 0, 0}, CS8, 0, false, false, B9600},
        {{110, 5, 1, 1, 1}, CS5, PARENB | PARODD, true, true, B110},
        {{19200, 6, 2, 2, 2}, CS6, PARENB, true, false, B19200}, // DSR: no handshake
        {{57600, 7, 0, 3, 0}, CS7, PARENB | PARODD | CMSPAR, false, false, B57600},
        {{115200, 8, 2, 4, 0}, CS8, PARENB | CMSPAR, true, false, B115200},
        {{14400, 8, 0, 0, 0}, CS8, 0, false, false, B0},
        {{56000, 8, 0, 0, 0}, CS8, 0, false, false, B0},
        {{128000, 8, 0, 0, 0}, CS8, 0, false, false, B0},
        {{256000, 8, 0, 0, 0}, CS8, 0, false, false, B0},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.settings.baudRate << " baud, " << int(c.settings.dataBits)
                     << " bits, parity " << int(c.settings.parity));
        termios tio = CookedTerminal();
        bool customRate = false;
        ASSERT_EQ(BuildSerialTermios(c.settings, tio, customRate), 0);
        EXPECT_EQ(tio.c_cflag & CSIZE, c.size);
        EXPECT_EQ(tio.c_cflag & (PARENB | PARODD | CMSPAR), c.parityFlags);
        EXPECT_EQ((tio.c_iflag & INPCK) != 0, c.settings.parity != 0);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStopBits);
        EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, c.rtsCts);
        EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(tio.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
        EXPECT_EQ(tio.c_oflag & OPOST, 0u);
        EXPECT_EQ(tio.c_cflag & HUPCL, tcflag_t{HUPCL}) << "unnamed flags keep their value";
        EXPECT_EQ(tio.c_cc[VMIN], 1) << "an empty non-blocking port reads as EAGAIN";
        EXPECT_EQ(tio.c_cc[VTIME], 0);
        // For 14400, 56000, 128000 and 256000, customRate is set and both speeds stay at the
        // cooked B1200.
        EXPECT_EQ(customRate, c.speed == B0);
        EXPECT_EQ(cfgetospeed(&tio), c.speed == B0 ? B1200 : c.speed);
        EXPECT_EQ(cfgetispeed(&tio), c.speed == B0 ? B1200 : c.speed);
    }
}

TEST(SerialLineSettings, RejectsValuesOutsideTheRanges) {
    const SerialLineSettings cases[] = {
        {0, 8, 0, 0, 0},    {9600, 4, 0, 0, 0}, {9600, 9, 0, 0, 0},
        {9600, 8, 3, 0, 0}, {9600, 8, 0, 5, 0},
    };
    for (const SerialLineSettings& c : cases) {
        termios tio = CookedTerminal();
        const termios before = tio;
        bool customRate = false;
        EXPECT_EQ(BuildSerialTermios(c, tio, customRate), EINVAL);
        // Comparing every byte covers c_cc and the speed fields too, so a rejected call must leave
        // the whole termios untouched.
        EXPECT_EQ(std::memcmp(&tio, &before, sizeof tio), 0) << "nothing changed";
    }
}

} // namespace
