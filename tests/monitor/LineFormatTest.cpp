/*
 * Checks that the monitor::linefmt helpers append exactly the text snprintf gives for the matching
 * format string. Appended starts the output with "<" and cuts that first character afterwards, so
 * a helper that overwrote the string instead of appending would lose a character and fail. The
 * doubles cover rounding boundaries, signed zero, tiny and huge values, infinities and NaNs. The
 * integers cover the 32-bit and 64-bit limits, and the byte loop covers all 256 values.
 */
#include "monitor/LineFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fmt = monitor::linefmt;

// The 512-byte buffer holds every expected text here, including "%.3lf" of the largest double,
// which has over 300 digits.
template <typename... Args> std::string Printf(const char* format, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Example: if f appends "3F", out becomes "<3F" and the result is "3F".
template <typename F> std::string Appended(F f) {
    std::string out = "<";
    f(out);
    return out.substr(1);
}

// Values such as 0.0015, 99.995 and 0.99995 sit at decimal rounding boundaries, where the helper
// must round as printf does; the negative zero and negative NaN check that the sign is written.
const std::vector<double> kDoubles = {0.0,
                                      -0.0,
                                      0.0005,
                                      0.0015,
                                      0.0625,
                                      1.0,
                                      -1.0,
                                      2.5,
                                      12.3456,
                                      123.4565,
                                      99.995,
                                      -0.0004,
                                      1e6,
                                      123456.7,
                                      1e15,
                                      1e300,
                                      -1e-300,
                                      4.44e-7,
                                      65535.5,
                                      0.125,
                                      1.0 / 3,
                                      2.0 / 3,
                                      -2.0e10,
                                      7.77777,
                                      1e-5,
                                      9.99999,
                                      0.99995,
                                      3.14159,
                                      1e20,
                                      -99.5,
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::quiet_NaN(),
                                      -std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::denorm_min()};

TEST(LineFormat, FixedMatchesPrintf) {
    for (const double v : kDoubles) {
        SCOPED_TRACE(v);
        EXPECT_EQ(Appended([&](std::string& s) { fmt::AppendFixed(s, v, 3); }), Printf("%.3lf", v));
        EXPECT_EQ(Appended([&](std::string& s) { fmt::AppendFixed(s, v, 0); }), Printf("%.0lf", v));
        EXPECT_EQ(Appended([&](std::string& s) { fmt::AppendFixed(s, v, 3, 8); }),
                  Printf("%8.3lf", v));
        EXPECT_EQ(Appended([&](std::string& s) { fmt::AppendFixed(s, v, 4, 8); }),
                  Printf("%8.4lf", v));
        EXPECT_EQ(Appended([&](std::string& s) { fmt::AppendFixed(s, v, 0, 7); }),
                  Printf("%7.0lf", v));
        EXPECT_EQ(Appended([&](std::string& s) { fmt::AppendFixed(s, v, 2, 2); }),
                  Printf("%2.02lf", v));
        EXPECT_EQ(Appended([&](std::string& s) { fmt::AppendFixedZero(s, v, 2, 4); }),
                  Printf("%04.2lf", v));
    }
}

TEST(LineFormat, IntegersMatchPrintf) {
    const std::vector<long long> values = {0,    1,     -1,        7,         42,        -42,
                                           999,  1000,  -1000,     65535,     123456789, -5,
                                           2010, 12345, INT32_MAX, INT32_MIN, INT64_MAX, INT64_MIN};
    for (const long long v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(Appended([&](std::string& s) { fmt::AppendDec(s, v); }), Printf("%lld", v));
        EXPECT_EQ(Appended([&](std::string& s) { fmt::AppendDec(s, v, 2); }), Printf("%02lld", v));
        // Zeros go after the sign: -5 with width 4 gives "-005".
        EXPECT_EQ(Appended([&](std::string& s) { fmt::AppendDec(s, v, 4); }), Printf("%04lld", v));
        if (v >= 0) { // the error counter figure "%.7d" is never negative
            EXPECT_EQ(Appended([&](std::string& s) { fmt::AppendDec(s, v, 7); }),
                      Printf("%.7lld", v));
        }
        EXPECT_EQ(Appended([&](std::string& s) { fmt::AppendDecWidth(s, v, 4); }),
                  Printf("%4lld", v));
    }
    const std::vector<unsigned long long> hex = {
        0, 1, 0xA, 0xFF, 0x100, 0x12345678, 0xFFFFFFFF, 0xFFFFFFFFFFFFFFFFull};
    for (const unsigned long long v : hex) {
        SCOPED_TRACE(v);
        EXPECT_EQ(Appended([&](std::string& s) { fmt::AppendHex(s, v); }), Printf("%llX", v));
        EXPECT_EQ(Appended([&](std::string& s) { fmt::AppendHex(s, v, 8); }), Printf("%08llX", v));
        // Hex digits are uppercase; AppendHex pads with zeros while AppendHexWidth pads with
        // spaces.
        EXPECT_EQ(Appended([&](std::string& s) { fmt::AppendHexWidth(s, v, 8); }),
                  Printf("%8llX", v));
    }
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(
            Appended([&](std::string& s) { fmt::AppendHexByte(s, static_cast<unsigned char>(b)); }),
            Printf("%02X", b));
}

TEST(LineFormat, AppendsAfterWhatIsThere) {
    std::string s = "0x";
    fmt::AppendHex(s, 0x3F, 2);
    s += " | ";
    fmt::AppendFixed(s, 1.5, 3, 8);
    // Each helper adds to what is already there: "%8.3lf" of 1.5 is "   1.500", three spaces
    // followed by five characters.
    EXPECT_EQ(s, "0x3F |    1.500");
}

} // namespace
