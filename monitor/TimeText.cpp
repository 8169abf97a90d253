/*
 * Builds every text with one helper that writes each field as a zero-padded decimal and puts the
 * separator between fields, never before the first.
 */
#include "monitor/TimeText.h"

#include "monitor/LineFormat.h"

#include <initializer_list>

namespace monitor {

namespace {

struct Field {
    WORD value;
    int digits;
};

// The fields zero-padded, `separator` between them.
void AppendFields(std::string& out, char separator, std::initializer_list<Field> fields) {
    bool first = true;
    for (const Field& field : fields) {
        if (!first)
            out += separator;
        first = false;
        linefmt::AppendDec(out, field.value, field.digits);
    }
}

} // namespace

void CTimeText::AppendClock(std::string& out, const SYSTEMTIME& time) {
    AppendFields(out, ':', {{time.wHour, 2}, {time.wMinute, 2}, {time.wSecond, 2}});
}

void CTimeText::AppendClockMs(std::string& out, const SYSTEMTIME& time, char separator) {
    AppendClock(out, time);
    out += separator;
    // Milliseconds always take three digits, so 7 ms reads as "007".
    linefmt::AppendDec(out, time.wMilliseconds, 3);
}

// Padding only widens the year: a year of 123 with yearDigits 4 gives "0123".
void CTimeText::AppendDayFirstDate(std::string& out, const SYSTEMTIME& time, int yearDigits) {
    AppendFields(out, '.', {{time.wDay, 2}, {time.wMonth, 2}, {time.wYear, yearDigits}});
}

void CTimeText::AppendYearFirstDate(std::string& out, const SYSTEMTIME& time) {
    AppendFields(out, '.', {{time.wYear, 4}, {time.wMonth, 2}, {time.wDay, 2}});
}

} // namespace monitor
