// The calendar of the page's dates. A history holds calendar years; pav.dat
// holds none, so the files are taken in the order given, the oldest first,
// and the years of their span are counted from 0. Either way a day is a key,
// year * 366 + its place on a calendar of 366 days; Feb 29 is a day of the
// span only in a leap year (for counted years: one where a record has it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// The year and the calendar day of a key; a key before year 0 has a year below 0.
inline constexpr std::int64_t year_of(DayKey key) {
  return key >= 0 ? key / kCalendarDays : -((-key + kCalendarDays - 1) / kCalendarDays);
}
inline constexpr int day_of(DayKey key) {
  return static_cast<int>(key - year_of(key) * kCalendarDays);
}

// Places the dates of pav.dat files on counted years, file by file in the
// order given. The first file (and a file alone) starts its span just after
// its longest stretch without attempts on the circular calendar, so a log
// from Dec 31 to Jan 1 reads Dec 31, Jan 1. Each date of a later file goes
// to its place nearest to the latest date placed before the file: a date
// up to half a year on is later (after Dec comes Jan of the next year), one
// before it goes back among the dates already placed, and one that would
// fall before the first of them fits no order: it stays at that nearest
// place, and is counted as unplaced.
class FileDates {
 public:
  // The keys of the calendar days of the next file, in the same order;
  // each day is given once.
  std::vector<DayKey> place(const std::vector<int>& days);
  // The dates of later files that fit no order.
  std::int64_t unplaced() const { return unplaced_; }

 private:
  std::vector<DayKey> place_first(const std::vector<int>& days);

  bool started_ = false;
  DayKey first_ = 0, latest_ = 0;
  std::int64_t unplaced_ = 0;
};
