// The dates of a history; see history_dates.h.
#include "export/history_dates.h"

#include <cstdio>

namespace {

int days_in_month(int year, int month) {
  // Months count from 0, so February is 1. The month must already be in 0 to 11, as it indexes the
  // table.
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 1 && is_leap_year(year) ? 29 : kDays[month];
}

bool valid(const IsoDate& date) {
  // The month is tested before days_in_month runs, which would otherwise read outside its table.
  return date.year >= 1 && date.year <= 9999 && date.month >= 0 && date.month < 12 &&
         date.day >= 1 && date.day <= days_in_month(date.year, date.month);
}

// The year the month and day take: the file's, or the one before when
// they come later in the year than the file's date.
int year_before(int month, int day, const IsoDate& file_date) {
  // For a file of 2027-01-05, a record of December 30 falls in 2026 and one of January 5 itself
  // stays in 2027.
  const bool later = month > file_date.month || (month == file_date.month && day > file_date.day);
  return later ? file_date.year - 1 : file_date.year;
}

}  // namespace

std::optional<IsoDate> parse_iso_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int p = 0; p < 3; ++p) {
    for (std::size_t i = starts[p]; i < starts[p] + lengths[p]; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      parts[p] = parts[p] * 10 + (text[i] - '0');
    }
  }
  // Months are written 1 to 12 but kept 0 to 11; a month of 00 becomes -1, which valid refuses.
  const IsoDate date{parts[0], parts[1] - 1, parts[2]};
  if (!valid(date)) return std::nullopt;
  return date;
}

std::string iso_text(const IsoDate& date) {
  char text[16];
  // The remainders change nothing in a valid date; they bound the digits so that the text fits its
  // buffer.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year % 10000, (date.month + 1) % 100,
                date.day % 100);
  return text;
}

std::optional<IsoDate> record_date(int month, int day, const IsoDate& file_date) {
  const IsoDate date{year_before(month, day, file_date), month, day};
  // February 29 with a file of 2027-03-01 gives 2027-02-29, which does not exist, so there is no
  // date.
  if (!valid(date)) return std::nullopt;
  return date;
}

int record_year(int month, int day, const IsoDate& file_date) {
  const std::optional<IsoDate> date = record_date(month, day, file_date);
  return date ? date->year : file_date.year;
}

DayKey day_key_of(const IsoDate& date) {
  return day_key(date.year, calendar_day(date.month, date.day));
}
