// The dates of a history: ISO dates, and the year a record of pav.dat
// (month and day, no year) takes from the date of the file it came from.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "export/date_order.h"

struct IsoDate {
  int year;
  int month;  // 0 to 11
  int day;
  bool operator==(const IsoDate&) const = default;
};

// The date of "YYYY-MM-DD" (years 1 to 9999), or nothing when it is no date.
std::optional<IsoDate> parse_iso_date(std::string_view text);

// "2027-01-05".
std::string iso_text(const IsoDate& date);

// The record's month and day in the year that puts them on or before the
// file's date and no more than a year before it; nothing for the month
// "???" or a day the month does not have in that year.
std::optional<IsoDate> record_date(int month, int day, const IsoDate& file_date);

// The year a record is kept under: its date's, or the file's when its date
// is unknown.
int record_year(int month, int day, const IsoDate& file_date);

// The page's key of the date.
DayKey day_key_of(const IsoDate& date);
