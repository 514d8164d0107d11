// The page's chart of attempts per date, stacked by outcome, as inline SVG
// of a fixed, readable size: one bar per date up to 60 dates, one bar per
// week beyond that.
#pragma once

#include <string>
#include <vector>

#include "export/summary.h"

inline constexpr int kMostDailyBars = 60;

struct ChartBar {
  std::string label;  // the first day: "Mar 5"
  std::string range;  // the days it covers: "Mar 5", "Mar 5 to Mar 11"
  OutcomeTotals totals;
};

// The bars of the dates, given in span order: one per date when there are
// at most 60, else one per week of the span from its first date (weeks
// without attempts included), and one for every date of "???".
std::vector<ChartBar> chart_bars(const std::vector<DateTotals>& dates);

// The chart's SVG; colours holds one colour per outcome code.
std::string chart_svg(const std::vector<ChartBar>& bars, const char* const* colours);

// Round steps for the count axis: 0 and up to five multiples of 1, 2 or 5
// times a power of ten, the last at or above highest.
std::vector<std::int64_t> axis_ticks(std::int64_t highest);
