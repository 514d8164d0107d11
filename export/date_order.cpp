// The calendar of the page's dates; see date_order.h.
#include "export/date_order.h"

#include "common/month_names.h"

namespace {

constexpr int kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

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
