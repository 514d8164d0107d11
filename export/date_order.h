// The order of the page's dates. pav.dat holds no year, so the dates are
// placed on a circular calendar of 366 days and the span starts just after
// its longest stretch without attempts: a log from 31 Dec to 1 Jan reads
// Dec 31, Jan 1. Dates of the unnamed month "???" come last.
#pragma once

#include <string>
#include <vector>

#include "export/summary.h"

inline constexpr int kCalendarDays = 366;

// The place of a date on the circular calendar, 0 (Jan 1) to 365 (Dec 31),
// February having 29 days; a day beyond its month's end counts as the last
// day, day 0 as the first. -1 for the month "???".
int calendar_day(int month, int day);

// The month (0 to 11) and day of a place on the calendar.
struct CalendarDate {
  int month;
  int day;
};
CalendarDate calendar_date(int calendar_day);

// The dates (month then day, as PageSums gives them) in the order of their
// span, those of "???" last by day.
std::vector<DateTotals> in_span_order(std::vector<DateTotals> dates);

// "Mar 5", "??? 5".
std::string date_text(int month, int day);

// A date of a named month (0 to 11) as a sentence reads it: "Mar 5", or
// "an unknown day of Mar" for a day the month does not have.
std::string date_words(int month, int day);
