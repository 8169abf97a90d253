#pragma once
// Appending printf-style numbers to a text without going through printf: the log and
// statistics lines are built for every received telegram, and a format call per cell costs
// more than the rest of the receive chain together. Each function appends exactly what the
// printf conversion named in its comment would print.

#include <cstdint>
#include <string>

namespace monitor::linefmt {

// "%X" with zero padding to at least `digits` digits ("%08X" is digits 8).
void AppendHex(std::string& out, std::uint64_t value, int digits = 1);
// "%*X": blanks in front up to `width` characters ("%8X").
void AppendHexWidth(std::string& out, std::uint64_t value, int width);
// Two upper-case hexadecimal digits of a byte ("%02X").
void AppendHexByte(std::string& out, unsigned char value);
// "%0*d": the sign, then zeros up to `width` characters in all ("%02d", "%04d"); width 1 is
// plain "%d".
void AppendDec(std::string& out, std::int64_t value, int width = 1);
// "%*d": blanks in front up to `width` characters ("%4d").
void AppendDecWidth(std::string& out, std::int64_t value, int width);
// "%*.*lf": fixed notation with `precision` decimals, blanks in front up to `width`
// characters ("%.3lf" is width 0, "%8.3lf" width 8). inf and nan as printf writes them.
void AppendFixed(std::string& out, double value, int precision, int width = 0);
// "%0*.*lf": as AppendFixed, but padded with zeros after the sign ("%04.2lf").
void AppendFixedZero(std::string& out, double value, int precision, int width);

} // namespace monitor::linefmt
