// The calendar of the page's dates; see date_order.h.
#include "export/date_order.h"

#include <algorithm>

#include "common/month_names.h"

namespace {

constexpr int kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// A date at most this far on from the latest placed one is later than it.
constexpr int kHalfYear = kCalendarDays / 2;

// The calendar day of the first of each month.
constexpr int month_start(int month) {
  int start = 0;
  for (int m = 0; m < month; ++m) start += kMonthDays[m];
  return start;
}

}  // namespace

int calendar_day(int month, int day) {
  if (month < 0 || month >= 12 || day < 1 || day > kMonthDays[month]) return -1;
  return month_start(month) + day - 1;
}

CalendarDate calendar_date(int calendar_day) {
  int month = 0;
  while (month < 11 && calendar_day >= kMonthDays[month]) calendar_day -= kMonthDays[month++];
  return CalendarDate{month, calendar_day + 1};
}

bool is_leap_year(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::string date_text(int month, int day) {
  return std::string(month_names[month]) + " " + std::to_string(day);
}

std::vector<DayKey> FileDates::place_first(const std::vector<int>& days) {
  std::vector<int> sorted = days;
  std::sort(sorted.begin(), sorted.end());
  // The longest gap between neighbours on the circle; the one that closes
  // the circle, from the last date back to the first, wins a tie, so a span
  // inside one calendar year keeps calendar order.
  int start = sorted.front();
  int longest = sorted.front() + kCalendarDays - sorted.back();
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i] - sorted[i - 1] > longest) {
      longest = sorted[i] - sorted[i - 1];
      start = sorted[i];
    }
  }
  std::vector<DayKey> keys;
  for (int day : days) keys.push_back(day_key(day >= start ? 0 : 1, day));
  first_ = day_key(0, start);
  latest_ = *std::max_element(keys.begin(), keys.end());
  started_ = true;
  return keys;
}

std::vector<DayKey> FileDates::place(const std::vector<int>& days) {
  if (days.empty()) return {};
  if (!started_) return place_first(days);
  std::vector<DayKey> keys;
  DayKey latest = latest_;
  const int latest_day = static_cast<int>(latest_ % kCalendarDays);
  for (int day : days) {
    const int on = (day - latest_day + kCalendarDays) % kCalendarDays;
    const DayKey key = on <= kHalfYear ? latest_ + on : latest_ - (kCalendarDays - on);
    if (key < first_) {
      ++unplaced_;
    } else {
      latest = std::max(latest, key);
    }
    keys.push_back(key);
  }
  latest_ = latest;
  return keys;
}
