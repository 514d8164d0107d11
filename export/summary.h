// The sums the web page shows: per outcome, per date and per node.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calls/call_record.h"
#include "common/result_type.h"

struct OutcomeTotals {
  std::int64_t counts[kResultTypeCount] = {};
  std::int64_t seconds[kResultTypeCount] = {};  // the report's Time column, summed
  std::int64_t attempts() const;
};

struct DateTotals {
  int month = 0;  // 0 to 12
  int day = 0;
  OutcomeTotals totals;
};

struct NodeTotals {
  std::string address;
  OutcomeTotals totals;
};

struct Summary {
  OutcomeTotals totals;
  std::vector<DateTotals> dates;  // in calendar order, month then day
  std::vector<NodeTotals> nodes;  // most attempts first; equal ones in file order
};

Summary summarize(const std::vector<CallRecord>& records);

// Seconds as "hh:mm:ss", the hours as many digits as they need.
std::string clock_text(std::int64_t seconds);

// count / total in percent with two decimals, "0.00" when total is 0.
std::string percent_text(std::int64_t count, std::int64_t total);
