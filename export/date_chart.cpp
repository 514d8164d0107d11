// The chart of attempts per date; see date_chart.h.
#include "export/date_chart.h"

#include <algorithm>
#include <cstdio>

#include "common/month_names.h"
#include "common/result_type.h"
#include "export/date_order.h"
#include "export/html_escape.h"
#include "export/plural.h"

namespace {

constexpr int kDaysInWeek = 7;
// Pixels: the count labels on the left, the plot, the date labels below.
constexpr int kLeft = 56, kTop = 12, kPlotHeight = 240, kBottom = 58, kRight = 8;
// Widest plot, and the narrowest and widest column per bar.
constexpr int kPlotWidth = 1080, kNarrowColumn = 18, kWideColumn = 48;

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string week_range(int first_day, int last_day) {
  const CalendarDate first = calendar_date(first_day % kCalendarDays);
  const CalendarDate last = calendar_date(last_day % kCalendarDays);
  return date_text(first.month, first.day) + " to " + date_text(last.month, last.day);
}

std::vector<ChartBar> weekly_bars(const std::vector<DateTotals>& dates) {
  std::vector<ChartBar> bars;
  const int start = calendar_day(dates.front().month, dates.front().day);
  ChartBar unnamed{month_names[kUnknownMonth], "days of the unnamed month ???", {}};
  for (const DateTotals& date : dates) {
    const int day = calendar_day(date.month, date.day);
    if (day < 0) {
      unnamed.totals.add(date.totals);
      continue;
    }
    const int offset = (day - start + kCalendarDays) % kCalendarDays;
    const std::size_t week = static_cast<std::size_t>(offset / kDaysInWeek);
    while (bars.size() <= week) {
      const int first = start + static_cast<int>(bars.size()) * kDaysInWeek;
      const int last = start + std::min(static_cast<int>(bars.size()) * kDaysInWeek + 6,
                                        kCalendarDays - 1);
      const CalendarDate label = calendar_date(first % kCalendarDays);
      bars.push_back(ChartBar{date_text(label.month, label.day), week_range(first, last), {}});
    }
    bars[week].totals.add(date.totals);
  }
  if (unnamed.totals.attempts() > 0) bars.push_back(unnamed);
  return bars;
}

}  // namespace

std::vector<ChartBar> chart_bars(const std::vector<DateTotals>& dates) {
  if (dates.size() > kMostDailyBars) return weekly_bars(dates);
  std::vector<ChartBar> bars;
  for (const DateTotals& date : dates) {
    const std::string text = date_text(date.month, date.day);
    bars.push_back(ChartBar{text, text, date.totals});
  }
  return bars;
}

std::vector<std::int64_t> axis_ticks(std::int64_t highest) {
  highest = std::max<std::int64_t>(highest, 1);
  std::int64_t step = 1;
  for (std::int64_t power = 1;; power *= 10) {
    const std::int64_t candidates[] = {power, 2 * power, 5 * power};
    const auto fits = std::find_if(std::begin(candidates), std::end(candidates),
                                   [&](std::int64_t s) { return s * 5 >= highest; });
    if (fits != std::end(candidates)) {
      step = *fits;
      break;
    }
  }
  std::vector<std::int64_t> ticks;
  for (std::int64_t tick = 0; ticks.empty() || ticks.back() < highest; tick += step) {
    ticks.push_back(tick);
  }
  return ticks;
}

std::string chart_svg(const std::vector<ChartBar>& bars, const char* const* colours) {
  const int count = static_cast<int>(bars.size());
  const int column = std::clamp(kPlotWidth / std::max(count, 1), kNarrowColumn, kWideColumn);
  const int bar_width = column * 2 / 3;
  const int width = kLeft + count * column + kRight;
  const int height = kTop + kPlotHeight + kBottom;
  const int base = kTop + kPlotHeight;
  std::int64_t highest = 1;
  for (const ChartBar& bar : bars) highest = std::max(highest, bar.totals.attempts());
  const std::vector<std::int64_t> ticks = axis_ticks(highest);
  const double scale = kPlotHeight / static_cast<double>(ticks.back());

  std::string svg = "<svg id=\"chart\" width=\"" + std::to_string(width) + "\" height=\"" +
                    std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                    std::to_string(height) +
                    "\" role=\"img\" aria-label=\"Attempts per date, by outcome\" "
                    "font-size=\"11\">";
  for (std::int64_t tick : ticks) {
    const std::string y = number(base - tick * scale);
    svg += "<line x1=\"" + std::to_string(kLeft) + "\" y1=\"" + y + "\" x2=\"" +
           std::to_string(width - kRight) + "\" y2=\"" + y + "\" stroke=\"" +
           (tick == 0 ? "#555" : "#ddd") + "\"/><text class=\"tick\" x=\"" +
           std::to_string(kLeft - 6) + "\" y=\"" + y + "\" dy=\"0.35em\" text-anchor=\"end\">" +
           grouped(tick) + "</text>";
  }
  for (int c = 0; c < count; ++c) {
    const ChartBar& bar = bars[static_cast<std::size_t>(c)];
    const int x = kLeft + c * column + (column - bar_width) / 2;
    const std::string bar_x = std::to_string(x), bar_w = std::to_string(bar_width);
    const std::string of_all = " of " + attempts_text(bar.totals.attempts());
    double y = base;
    svg += "<g class=\"bar\">";
    for (int i = 0; i < kResultTypeCount; ++i) {
      const std::int64_t n = bar.totals.counts[i];
      if (n == 0) continue;
      const double h = n * scale;
      y -= h;
      svg += "<rect x=\"" + bar_x + "\" y=\"" + number(y) + "\" width=\"" + bar_w +
             "\" height=\"" + number(h) + "\" fill=\"" + colours[i] + "\"><title>" +
             html_escape(bar.range) + ", " + html_escape(result_names[i]) + ": " + grouped(n) +
             of_all + "</title></rect>";
    }
    const std::string label_x = std::to_string(x + bar_width / 2);
    const std::string label_y = std::to_string(base + 8);
    svg += "<text class=\"label\" x=\"" + label_x + "\" y=\"" + label_y +
           "\" dy=\"0.35em\" text-anchor=\"end\" transform=\"rotate(-90 " + label_x + " " +
           label_y + ")\">" + html_escape(bar.label) + "</text></g>";
  }
  return svg + "</svg>";
}
