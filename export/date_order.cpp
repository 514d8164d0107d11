// The order of the page's dates; see date_order.h.
#include "export/date_order.h"

#include <algorithm>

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
  if (month < 0 || month >= 12) return -1;
  return month_start(month) + std::clamp(day, 1, kMonthDays[month]) - 1;
}

CalendarDate calendar_date(int calendar_day) {
  int month = 0;
  while (month < 11 && calendar_day >= kMonthDays[month]) calendar_day -= kMonthDays[month++];
  return CalendarDate{month, calendar_day + 1};
}

std::string date_text(int month, int day) {
  return std::string(month_names[month]) + " " + std::to_string(day);
}

std::string date_words(int month, int day) {
  if (day < 1 || day > kMonthDays[month]) {
    return std::string("an unknown day of ") + month_names[month];
  }
  return date_text(month, day);
}

std::vector<DateTotals> in_span_order(std::vector<DateTotals> dates) {
  // Dates already stand month then day; those of "???" are at the end.
  const auto unnamed = std::find_if(dates.begin(), dates.end(), [](const DateTotals& d) {
    return calendar_day(d.month, d.day) < 0;
  });
  const std::size_t named = static_cast<std::size_t>(unnamed - dates.begin());
  if (named < 2) return dates;
  // The longest gap between neighbours on the circle; the one that closes
  // the circle, from the last date back to the first, wins a tie, so a span
  // inside one calendar year keeps calendar order.
  std::size_t start = 0;
  int longest = calendar_day(dates[0].month, dates[0].day) + kCalendarDays -
                calendar_day(dates[named - 1].month, dates[named - 1].day);
  for (std::size_t i = 1; i < named; ++i) {
    const int gap = calendar_day(dates[i].month, dates[i].day) -
                    calendar_day(dates[i - 1].month, dates[i - 1].day);
    if (gap > longest) {
      longest = gap;
      start = i;
    }
  }
  std::rotate(dates.begin(), dates.begin() + static_cast<std::ptrdiff_t>(start),
              dates.begin() + static_cast<std::ptrdiff_t>(named));
  return dates;
}
