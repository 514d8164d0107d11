// The chart of attempts per date; see date_chart.h.
#include "export/date_chart.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "common/month_names.h"
#include "common/result_type.h"
#include "export/date_order.h"
#include "export/page_text.h"

namespace {

constexpr int kDaysInWeek = 7;
// Pixels: the count labels on the left, the plot, the date labels below.
constexpr int kLeft = 56, kTop = 12, kPlotHeight = 240, kBottom = 90, kRight = 8;
// The share chart: its plot, and the room for the last tick below it.
constexpr int kTrendHeight = 140, kTrendBottom = 12;
// Widest plot, and the narrowest and widest column per bar.
constexpr int kPlotWidth = 1080, kNarrowColumn = 18, kWideColumn = 48;

// The columns of the charts: as many as bars, each one column wide.
struct Columns {
  int count, column, bar_width, width;
  // The left edge of bar c, and its middle.
  int bar_x(int c) const { return kLeft + c * column + (column - bar_width) / 2; }
  int middle(int c) const { return bar_x(c) + bar_width / 2; }
};

Columns columns_of(const std::vector<ChartBar>& bars) {
  const int count = static_cast<int>(bars.size());
  const int column = std::clamp(kPlotWidth / std::max(count, 1), kNarrowColumn, kWideColumn);
  return Columns{count, column, column * 2 / 3, kLeft + count * column + kRight};
}

std::string svg_head(const char* id, int width, int height, const char* label) {
  const std::string w = std::to_string(width), h = std::to_string(height);
  return std::string("<svg id=\"") + id + "\" width=\"" + w + "\" height=\"" + h +
         "\" viewBox=\"0 0 " + w + " " + h + "\" role=\"img\" aria-label=\"" + label +
         "\" font-size=\"11\">";
}

// A grid line across the plot at y, with its tick text on the left.
std::string grid_line(const std::string& y, int width, bool base, const std::string& text) {
  return "<line x1=\"" + std::to_string(kLeft) + "\" y1=\"" + y + "\" x2=\"" +
         std::to_string(width - kRight) + "\" y2=\"" + y + "\" stroke=\"" +
         (base ? "#555" : "#ddd") + "\"/><text class=\"tick\" x=\"" + std::to_string(kLeft - 6) +
         "\" y=\"" + y + "\" dy=\"0.35em\" text-anchor=\"end\">" + text + "</text>";
}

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
  // The span ends with its last named date; a week that runs past it, or
  // past the end of the circle, is cut there.
  int span_end = 0;
  for (const DateTotals& date : dates) {
    const int day = calendar_day(date.month, date.day);
    if (day >= 0) span_end = std::max(span_end, (day - start + kCalendarDays) % kCalendarDays);
  }
  for (const DateTotals& date : dates) {
    const int day = calendar_day(date.month, date.day);
    if (day < 0) {
      unnamed.totals.add(date.totals);
      continue;
    }
    const int offset = (day - start + kCalendarDays) % kCalendarDays;
    const std::size_t week = static_cast<std::size_t>(offset / kDaysInWeek);
    while (bars.size() <= week) {
      const int first = static_cast<int>(bars.size()) * kDaysInWeek;
      const int last = std::min(first + kDaysInWeek - 1, span_end);
      const CalendarDate label = calendar_date((start + first) % kCalendarDays);
      std::string label_text = date_text(label.month, label.day);
      std::string range = week_range(start + first, start + last);
      if (last - first + 1 < kDaysInWeek) {
        const std::string days = counted(last - first + 1, "day");
        label_text += ", " + days;
        range += " (" + days + ")";
      }
      bars.push_back(ChartBar{std::move(label_text), std::move(range), {}});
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
  const Columns columns = columns_of(bars);
  const int height = kTop + kPlotHeight + kBottom;
  const int base = kTop + kPlotHeight;
  std::int64_t highest = 1;
  for (const ChartBar& bar : bars) highest = std::max(highest, bar.totals.attempts());
  const std::vector<std::int64_t> ticks = axis_ticks(highest);
  const double scale = kPlotHeight / static_cast<double>(ticks.back());

  std::string svg = svg_head("chart", columns.width, height, "Attempts per date, by outcome");
  for (std::int64_t tick : ticks) {
    svg += grid_line(number(base - tick * scale), columns.width, tick == 0, grouped(tick));
  }
  for (int c = 0; c < columns.count; ++c) {
    const ChartBar& bar = bars[static_cast<std::size_t>(c)];
    const int x = columns.bar_x(c);
    const std::string bar_x = std::to_string(x), bar_w = std::to_string(columns.bar_width);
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
    const std::string label_x = std::to_string(columns.middle(c));
    const std::string label_y = std::to_string(base + 8);
    svg += "<text class=\"label\" x=\"" + label_x + "\" y=\"" + label_y +
           "\" dy=\"0.35em\" text-anchor=\"end\" transform=\"rotate(-90 " + label_x + " " +
           label_y + ")\">" + html_escape(bar.label) + "</text></g>";
  }
  return svg + "</svg>";
}

std::string share_trend_svg(const std::vector<ChartBar>& bars, const char* colour) {
  const Columns columns = columns_of(bars);
  const int base = kTop + kTrendHeight;
  const double scale = kTrendHeight / 100.0;
  std::string svg = svg_head("trend", columns.width, base + kTrendBottom,
                             "Connect share per date, in percent");
  for (int percent = 0; percent <= 100; percent += 25) {
    svg += grid_line(number(base - percent * scale), columns.width, percent == 0,
                     std::to_string(percent) + " %");
  }
  // The line runs through the bars with attempts; a bar without any (a week
  // of no calls) breaks it.
  std::string line, points;
  const auto end_line = [&] {
    if (line.find(' ') != std::string::npos) {
      svg += "<polyline fill=\"none\" stroke=\"" + std::string(colour) +
             "\" stroke-width=\"2\" points=\"" + line + "\"/>";
    }
    line.clear();
  };
  for (int c = 0; c < columns.count; ++c) {
    const ChartBar& bar = bars[static_cast<std::size_t>(c)];
    const std::int64_t attempts = bar.totals.attempts();
    if (attempts == 0) {
      end_line();
      continue;
    }
    const std::int64_t connects = bar.totals.counts[kConnect];
    const std::string x = std::to_string(columns.middle(c));
    const double share = static_cast<double>(connects) * 100.0 / static_cast<double>(attempts);
    const std::string y = number(base - scale * share);
    line += (line.empty() ? "" : " ") + x + "," + y;
    points += "<circle class=\"point\" cx=\"" + x + "\" cy=\"" + y + "\" r=\"3\" fill=\"" +
              colour + "\"><title>" + html_escape(bar.range) + ": Connect " +
              percent_text(connects, attempts) + " % of " + attempts_text(attempts) +
              "</title></circle>";
  }
  end_line();
  return svg + points + "</svg>";
}
