// The calendar of the page's dates: a day is a key, year * 366 + its place
// on a calendar of 366 days, so that keys run in the order of the days;
// Feb 29 is a day of the span only in a leap year.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kCalendarDays = 366;
inline constexpr int kLeapDay = 59;  // Feb 29 on that calendar

// The place of a date on the calendar, 0 (Jan 1) to 365 (Dec 31), February
// having 29 days; -1 for the month "???" or a day the month does not have.
int calendar_day(int month, int day);

// The month (0 to 11) and day of a place on the calendar.
struct CalendarDate {
  int month;
  int day;
};
CalendarDate calendar_date(int calendar_day);

bool is_leap_year(std::int64_t year);

// "Mar 5".
std::string date_text(int month, int day);

using DayKey = std::int64_t;
inline constexpr DayKey kNoDay = -1;
inline constexpr DayKey day_key(std::int64_t year, int calendar_day) {
  return year * kCalendarDays + calendar_day;
}
// The year and the calendar day of a key (of a day, not kNoDay).
inline constexpr std::int64_t year_of(DayKey key) { return key / kCalendarDays; }
inline constexpr int day_of(DayKey key) { return static_cast<int>(key % kCalendarDays); }
