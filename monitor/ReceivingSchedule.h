#pragma once

#include "monitor/Clock.h"

#include "linkwell/Types.h"

#include <cstdint>
#include <string>

namespace monitor {

// One moment, up to 20 days ahead, at which the monitor toggles its link (connects when
// disconnected, disconnects when connected). This class decides: the refusals of the setup
// dialog, the delay, when the moment has come and how long a timer may wait before it looks
// again. The window runs the timer and the toggle.
//
// Times are the local wall-clock times of the clock. Differences are taken on the calendar
// (days, hours, minutes, seconds as the clock shows them), so the moment comes when the
// clock reads it, whatever daylight saving, a clock adjustment or a suspended machine did
// in between. A timer never waits more than RECHECK_MS at a time: no interval gets near the
// range of a millisecond timer, and a clock that jumps is noticed within that time.
//
// The clock must outlive the schedule. Threads: the user-interface thread.
class CReceivingSchedule {
public:
    // 20 days.
    static constexpr std::int64_t MAX_DELAY_MS = 1'728'000'000;
    static constexpr int RECHECK_MS = 60'000;
    static constexpr const char* CAPTION = "Corvane Start/Stop timer setup";
    static constexpr const char* TEXT_IN_PAST =
        "The start time can't be later than the current time!";

    struct SDate {
        int year = 0;
        int month = 0; // 1 to 12
        int day = 0;   // 1 to 31
        friend bool operator==(const SDate&, const SDate&) = default;
    };
    // What the setup dialog offers: a day and an hour and minute of it.
    struct SChoice {
        SDate date;
        int hour = 0;
        int minute = 0;
    };
    // The answer to a choice. Accepted: `moment` (the chosen day, hour and minute with the
    // second of the current time) and `delayMs` (whole seconds from now to it, times 1000).
    // Refused: `refusal` holds the text to show (caption CAPTION, warning).
    struct SVerdict {
        bool accepted = false;
        std::string refusal;
        SYSTEMTIME moment{};
        std::int64_t delayMs = 0;
        std::int64_t deadlineMs = 0; // wall-clock milliseconds at which it is due
    };

    explicit CReceivingSchedule(IClock& clock) : m_clock(&clock) {}
    // Another clock (tests drive it); must outlive the schedule.
    void SetClock(IClock& clock) { m_clock = &clock; }

    // Days the calendar offers: today to the same day of the next month (the last day of
    // that month when it is shorter).
    SDate FirstDay() const;
    SDate LastDay() const;
    // Where the setup dialog starts: the last chosen moment, or now when there was none
    // (which is remembered as the moment from then on).
    SYSTEMTIME DialogStart();

    // "ENABLE TIMER": refused when the moment lies before now or is now, or when it is more
    // than 20 days ahead (the text names the days).
    SVerdict Check(const SChoice& choice) const;
    // Makes an accepted verdict the pending moment.
    void Arm(const SVerdict& verdict);
    void Cancel() { m_scheduleDelay = 0; }

    bool IsPending() const { return m_scheduleDelay != 0; }
    // The delay computed when the moment was set (whole seconds, in ms); 0 when idle.
    std::int64_t Delay() const { return m_scheduleDelay; }
    const SYSTEMTIME& ScheduledTime() const { return m_scheduledTime; }
    // The "ScheduledTime:" part: "dd.mm.yyyy - hh:mm:ss" of the pending moment, or
    // "00.00.0000 - 00:00:00" when nothing is pending.
    std::string StatusText() const;

    // How long a timer is to wait before it asks again: the time left, at most RECHECK_MS,
    // 0 when the moment has come; 0 when idle.
    int NextWaitMs() const;
    // True (and idle afterwards) when a pending moment has come: the caller toggles.
    bool TakeDue();

    // Milliseconds of a local calendar time counted from 1 January 1970 on the calendar alone
    // (no time zone).
    static std::int64_t WallMs(const SYSTEMTIME& time);
    static int DaysInMonth(int year, int month);

private:
    IClock* m_clock;
    SYSTEMTIME m_scheduledTime{}; // all zero until the dialog first opens
    std::int64_t m_scheduleDelay = 0;
    std::int64_t m_deadlineMs = 0;
};

} // namespace monitor
