// The chart of attempts per date; see date_chart.h.
#include "export/date_chart.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "common/result_type.h"
#include "export/date_order.h"
#include "export/page_text.h"

namespace {

// Turns the days of a span into bars and draws the bars as two SVG texts. chart_bars groups the
// days and adds up their totals; chart_svg and share_trend_svg each take such a list and lay it
// out through columns_of, so the same list gives the same x positions in both charts. SVG's y
// grows downward, so both charts subtract heights from a base line at the bottom of the plot.
// Nothing is kept between calls.
constexpr int kDaysInWeek = 7;
// Pixels: the count labels on the left, the plot, the date labels below.
constexpr int kLeft = 56, kTop = 12, kPlotHeight = 240, kBottom = 112, kRight = 8;
// The share chart: its plot, and the room for the last tick below it.
constexpr int kTrendHeight = 140, kTrendBottom = 12;
// Widest plot, and the narrowest and widest column per bar.
constexpr int kPlotWidth = 1080, kNarrowColumn = 18, kWideColumn = 48;

// The columns of the charts: as many as bars, each one column wide.
struct Columns {
  // column is the pitch from one bar to the next, gap included; width is the whole picture with
  // both margins.
  int count, column, bar_width, width;
  // The left edge of bar c, and its middle.
  int bar_x(int c) const { return kLeft + c * column + (column - bar_width) / 2; }
  int middle(int c) const { return bar_x(c) + bar_width / 2; }
};

// With 30 bars a column is 1080 / 30 = 36 pixels, the bar 24 of them, and the picture 56 + 1080 +
// 8 = 1144 wide. Beyond 60 bars the column stays at 18, so the picture grows past the widest plot
// instead of squeezing the bars.
Columns columns_of(const std::vector<ChartBar>& bars) {
  const int count = static_cast<int>(bars.size());
  const int column = std::clamp(kPlotWidth / std::max(count, 1), kNarrowColumn, kWideColumn);
  return Columns{count, column, column * 2 / 3, kLeft + count * column + kRight};
}

// id and label go into the attributes unescaped, so they must hold no markup characters; the
// callers here pass literals.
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

// Names the bars of the span, in order: each bar's label gets the year on
// the first bar and where the year changes, when the span crosses one.
class BarNames {
 public:
  // Keeps a reference to the span, which must outlive this object.
  explicit BarNames(const DateSpan& span) : span_(span), years_(span.crosses_year()) {}

  // Call it once per bar in date order: whether a label gets the year depends on the bar before.
  ChartBar bar(DayKey first, DayKey last, std::int64_t days, std::int64_t span_days) {
    const bool new_year = years_ && (bars_++ == 0 || year_of(first) != year_);
    // The year remembered is that of the bar's first day. A week from Dec 30 to Jan 5 counts as
    // the old year, and the next bar, from Jan 6, is the first to name the new one.
    year_ = year_of(first);
    ChartBar bar{span_.text(first, new_year), span_.text(first, years_), {}};
    if (last != first) bar.range += " to " + span_.text(last, years_);
    if (days < span_days) {
      const std::string count = counted(days, "day");
      bar.label += ", " + count;
      bar.range += " (" + count + ")";
    }
    return bar;
  }

 private:
  const DateSpan& span_;
  bool years_;
  std::size_t bars_ = 0;
  std::int64_t year_ = 0;
};

}  // namespace

std::vector<ChartBar> chart_bars(const DateSpan& span) {
  std::vector<ChartBar> bars;
  BarNames names(span);
  // 60 days give 60 daily bars; 61 days give 9 weekly ones, the last covering 5 days.
  const std::size_t per_bar = span.days.size() > kMostDailyBars ? kDaysInWeek : 1;
  for (std::size_t first = 0; first < span.days.size(); first += per_bar) {
    const std::size_t end = std::min(first + per_bar, span.days.size());
    ChartBar bar = names.bar(span.days[first].key, span.days[end - 1].key,
                             static_cast<std::int64_t>(end - first),
                             static_cast<std::int64_t>(per_bar));
    for (std::size_t i = first; i < end; ++i) bar.totals.add(span.days[i].totals);
    bars.push_back(std::move(bar));
  }
  // Either count above zero is enough for the extra bar, which comes last whatever the dates are.
  if (span.unknown.attempts() > 0 || span.unknown_dates > 0) {
    bars.push_back(ChartBar{"unknown date", "unknown date", span.unknown});
  }
  return bars;
}

std::vector<std::int64_t> axis_ticks(std::int64_t highest) {
  // At least 1, so the last tick is never 0 and chart_svg can divide by it.
  highest = std::max<std::int64_t>(highest, 1);
  std::int64_t step = 1;
  for (std::int64_t power = 1;; power *= 10) {
    const std::int64_t candidates[] = {power, 2 * power, 5 * power};
    // The candidates ascend, so the first that reaches highest in five steps is the smallest. For
    // 37, the steps 1, 2 and 5 reach only 25 at most; 10 fits, and the ticks are 0, 10, 20, 30,
    // 40.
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
  // Scaled to the last tick, not the highest bar, so bars and grid lines agree: with a last tick
  // of 40 an attempt is 6 pixels, and a bar of 37 is 222 high.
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
    // The loop below draws nothing for such a bar, so this thin outline is what marks it and
    // carries its tooltip.
    if (bar.totals.attempts() == 0) {
      svg += "<rect class=\"none\" x=\"" + bar_x + "\" y=\"" + std::to_string(base - 3) +
             "\" width=\"" + bar_w + "\" height=\"3\" fill=\"#fff\" stroke=\"#999\"><title>" +
             html_escape(bar.range) + ": no attempts</title></rect>";
    }
    for (int i = 0; i < kResultTypeCount; ++i) {
      const std::int64_t n = bar.totals.counts[i];
      if (n == 0) continue;
      const double h = n * scale;
      // A rect is placed by its top edge, so y moves up before drawing. It stays unrounded between
      // outcomes, so rounding errors don't add up along the stack.
      y -= h;
      svg += "<rect x=\"" + bar_x + "\" y=\"" + number(y) + "\" width=\"" + bar_w +
             "\" height=\"" + number(h) + "\" fill=\"" + colours[i] + "\"><title>" +
             html_escape(bar.range) + ", " + html_escape(result_name(i)) + ": " + grouped(n) +
             of_all + "</title></rect>";
    }
    const std::string label_x = std::to_string(columns.middle(c));
    const std::string label_y = std::to_string(base + 8);
    // Turned about its own anchor, the text ends just below the axis and hangs down from there,
    // however long it is.
    svg += "<text class=\"label\" x=\"" + label_x + "\" y=\"" + label_y +
           "\" dy=\"0.35em\" text-anchor=\"end\" transform=\"rotate(-90 " + label_x + " " +
           label_y + ")\">" + html_escape(bar.label) + "</text></g>";
  }
  return svg + "</svg>";
}

std::string share_trend_svg(const std::vector<ChartBar>& bars, const char* colour) {
  const Columns columns = columns_of(bars);
  const int base = kTop + kTrendHeight;
  // The axis is fixed at 0 to 100 percent, 1.4 pixels each: a share of 75 lies 105 pixels above
  // the base.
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
  // A space in line means at least two points. A lone point between gaps gets no polyline and
  // shows only as its circle.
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
    // Circles are gathered apart and appended after the polylines, because SVG paints later
    // elements on top.
    points += "<circle class=\"point\" cx=\"" + x + "\" cy=\"" + y + "\" r=\"3\" fill=\"" +
              colour + "\"><title>" + html_escape(bar.range) + ": Connect " +
              percent_text(connects, attempts) + " % of " + attempts_text(attempts) +
              "</title></circle>";
  }
  // Draws the run still open after the last bar, which no gap has ended.
  end_line();
  return svg + points + "</svg>";
}
