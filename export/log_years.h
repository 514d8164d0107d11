// The years of a log's lines. A line of the log has a month, a day and a
// time but no year; the years come from the log's own order: its dates run
// forward, the year moving on where the date goes back across New Year, and
// its last date is on or before a known day (the log's modification time).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/stamp.h"
#include "export/history_dates.h"

// A date and time of day with its year.
struct DatedStamp {
  IsoDate date;
  std::int32_t clock;  // seconds since midnight
};

// What the years are taken from besides the stamps themselves.
struct YearAnchor {
  // The last stamp in the log's order falls on or before this date, or a
  // day after it at most (the log written in another time zone): the local
  // date of the log's modification time, or of the run's clock.
  IsoDate latest;
  // On a read that goes on where an earlier read of the same log stopped:
  // that read's last date and time, which this read's first stamp does not
  // come before (by more than a day).
  std::optional<DatedStamp> not_before;
};

struct LogYears {
  // One for each stamp; 0 for a stamp without a date (the month "???", a
  // day its month never has).
  std::vector<int> years;
  // The stamps whose date goes against the log's order by more than a day
  // (a clock set wrong, a garbled line): each keeps its month and day and
  // takes the year that puts it nearest to its neighbours in order.
  std::vector<bool> out_of_order;
};

// The years of the stamps, given in the log's order. Each stamp takes the
// year that puts it nearest the latest date in order before it; it is out
// of order when that puts it more than a day before that date (a clock put
// back an hour is no disorder), or when it went forward by more than a day
// and the stamp after it comes back to the date before it (one stray line
// ahead).
// The last stamp in order takes the latest year that puts it on or before
// anchor.latest (a day later at most), and a Feb 29 in order falls in a leap
// year. Pure: the same stamps and anchor give the same years.
LogYears date_log(const std::vector<Stamp>& stamps, const YearAnchor& anchor);

// Whole days from 1970-01-01 to the date (negative before); a day past its
// month's end runs on into the next month.
std::int64_t day_number(int year, int month, int day);

// The date of a day number.
IsoDate date_of_day(std::int64_t day);
