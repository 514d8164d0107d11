// The page's charts of the dates as inline SVG of a fixed, readable size:
// attempts per date stacked by outcome, and under it, on the same axis, the
// Connect share of each date. One bar per day of the span up to 60 days,
// one bar per week beyond that; days without attempts are drawn as empty
// bars, and the dates of no known month or day as one bar at the end.
#pragma once

#include <string>
#include <vector>

#include "export/summary.h"

inline constexpr int kMostDailyBars = 60;

struct ChartBar {
  std::string label;  // the first day: "Mar 5"; "Dec 30, 2 days" for a short week
  std::string range;  // the days it covers: "Mar 5", "Mar 5 to Mar 11"
  OutcomeTotals totals;
};

// The bars of the span: one per day when it has at most 60, else one per
// week from its first day (the last one ends with the span, and one that
// covers fewer than 7 days says so), and one for the unknown dates. Where
// the span crosses a year, the ranges name the year, and so do the labels
// of the first bar and of the first bar of each year.
std::vector<ChartBar> chart_bars(const DateSpan& span);

// The chart's SVG; colours holds one colour per outcome code.
std::string chart_svg(const std::vector<ChartBar>& bars, const char* const* colours);

// The SVG of the Connect share of each bar, in percent, a point at the
// middle of each bar with attempts, joined by a line; as wide as chart_svg's
// chart, its columns in the same places. colour is the line's.
std::string share_trend_svg(const std::vector<ChartBar>& bars, const char* colour);

// Round steps for the count axis: 0 and up to five multiples of 1, 2 or 5
// times a power of ten, the last at or above highest.
std::vector<std::int64_t> axis_ticks(std::int64_t highest);
