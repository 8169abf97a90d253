/*
 * Decides a single toggle moment on the local wall clock. Check() turns the dialog's day, hour and
 * minute into a verdict, Arm() stores an accepted one, and the window then polls NextWaitMs() and
 * TakeDue() until the moment comes. All times become calendar milliseconds through WallMs(), so
 * comparisons ignore time zones and daylight saving. Cancel(), or a moment taken by TakeDue(),
 * makes the schedule idle again. The last moment stays in place for the next dialog.
 */
#include "monitor/ReceivingSchedule.h"

#include "monitor/StatusBar.h"

#include <algorithm>
#include <cstdio>

namespace monitor {

namespace {

// Days from 1 January 1970 to the given day of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // Counts the year from March, so the leap day falls at the end of the year. 1 January 1970
    // traces to y 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 × 146097 + 135080 − 719468 =
    // 0.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

} // namespace

int CReceivingSchedule::DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Any month outside 1 to 12 gives 0 days instead of indexing past the table.
    if (month < 1 || month > 12)
        return 0;
    // A year divisible by 100 is a leap year only when it is also divisible by 400.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::int64_t CReceivingSchedule::WallMs(const SYSTEMTIME& t) {
    const std::int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay);
    // Day 0 at 00:01:02.003 gives 60000 + 2000 + 3 = 62003.
    return ((days * 24 + t.wHour) * 60 + t.wMinute) * 60'000 + t.wSecond * 1000 + t.wMilliseconds;
}

CReceivingSchedule::SDate CReceivingSchedule::FirstDay() const {
    const SYSTEMTIME now = m_clock->Now();
    return {now.wYear, now.wMonth, now.wDay};
}

CReceivingSchedule::SDate CReceivingSchedule::LastDay() const {
    SDate day = FirstDay();
    // December rolls over to January of the next year.
    if (++day.month > 12) {
        day.month = 1;
        ++day.year;
    }
    // Day 31 followed by a month of 30 days becomes day 30.
    day.day = std::min(day.day, DaysInMonth(day.year, day.month));
    return day;
}

SYSTEMTIME CReceivingSchedule::DialogStart() {
    // The all-zero value marks that no moment was ever set, so the first dialog starts at now and
    // keeps it.
    if (m_scheduledTime == SYSTEMTIME{})
        m_scheduledTime = m_clock->Now();
    return m_scheduledTime;
}

CReceivingSchedule::SVerdict CReceivingSchedule::Check(const SChoice& choice) const {
    const SYSTEMTIME now = m_clock->Now();
    SYSTEMTIME moment{};
    moment.wYear = static_cast<WORD>(choice.date.year);
    moment.wMonth = static_cast<WORD>(choice.date.month);
    moment.wDay = static_cast<WORD>(choice.date.day);
    moment.wHour = static_cast<WORD>(choice.hour);
    moment.wMinute = static_cast<WORD>(choice.minute);

    SVerdict verdict;
    // The moment's seconds are still 0 at this point. So any earlier minute is refused here, and
    // so is the current minute unless now sits exactly on it.
    if (WallMs(moment) < WallMs(now)) {
        verdict.refusal = TEXT_IN_PAST;
        return verdict;
    }
    // Borrowing now's second and dropping the milliseconds makes the delay whole seconds. Now
    // 10:15:30.500 with a choice of 10:17 gives 10:17:30 and 120000 ms.
    moment.wSecond = now.wSecond;
    SYSTEMTIME nowSecond = now;
    nowSecond.wMilliseconds = 0;
    const std::int64_t delay = WallMs(moment) - WallMs(nowSecond);
    if (delay <= 0) {
        // The current minute at its current second: nothing would be pending.
        verdict.refusal = TEXT_IN_PAST;
        return verdict;
    }
    if (delay > MAX_DELAY_MS) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "The maximum time difference can be 20 days! Current selection is %.0lf "
                      "days.",
                      static_cast<double>(delay) / 86'400'000.0);
        verdict.refusal = text;
        return verdict;
    }
    verdict.accepted = true;
    verdict.moment = moment;
    verdict.delayMs = delay;
    // Counted from the true now, the deadline lies the dropped milliseconds past the shown moment:
    // 10:17:30.500 in the example.
    verdict.deadlineMs = WallMs(now) + delay;
    return verdict;
}

void CReceivingSchedule::Arm(const SVerdict& verdict) {
    // A refused verdict leaves the schedule as it was, including any pending moment.
    if (!verdict.accepted)
        return;
    m_scheduledTime = verdict.moment;
    m_scheduleDelay = verdict.delayMs;
    m_deadlineMs = verdict.deadlineMs;
}

std::string CReceivingSchedule::StatusText() const {
    if (!IsPending())
        return kNoTimeText;
    const SYSTEMTIME& t = m_scheduledTime;
    // The year goes through %02d too, which keeps all four of its digits.
    return TwoDigits(t.wDay) + '.' + TwoDigits(t.wMonth) + '.' + TwoDigits(t.wYear) + " - " +
           TwoDigits(t.wHour) + ':' + TwoDigits(t.wMinute) + ':' + TwoDigits(t.wSecond);
}

int CReceivingSchedule::NextWaitMs() const {
    if (!IsPending())
        return 0;
    const std::int64_t left = m_deadlineMs - WallMs(m_clock->Now());
    // Time left that is negative, after the deadline or a forward clock jump, gives 0. Three
    // minutes left gives 60000, so the timer asks again and reads the clock anew.
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, RECHECK_MS));
}

bool CReceivingSchedule::TakeDue() {
    if (!IsPending() || WallMs(m_clock->Now()) < m_deadlineMs)
        return false;
    // Only the delay is cleared. The moment stays available as ScheduledTime() and as the next
    // dialog's start.
    m_scheduleDelay = 0;
    return true;
}

} // namespace monitor
