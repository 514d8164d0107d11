// The sums the web page shows: per outcome, per date and per node, added up
// record by record over every input file, in memory bounded by the distinct
// dates and nodes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "calls/call_record.h"
#include "common/result_type.h"

struct OutcomeTotals {
  std::int64_t counts[kResultTypeCount] = {};
  std::int64_t seconds[kResultTypeCount] = {};  // the report's Time column, summed
  std::int64_t attempts() const;
  void add(const OutcomeTotals& other);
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

class PageSums {
 public:
  // Adds a checked record to the totals of its outcome, date and node.
  void add(const CallRecord& record);

  const OutcomeTotals& totals() const { return totals_; }
  // Every date with attempts, month then day.
  std::vector<DateTotals> dates() const;
  std::size_t node_count() const { return nodes_.size(); }
  // Every node, most attempts first; equal ones in the order first read.
  std::vector<NodeTotals> nodes_by_attempts() const;

 private:
  OutcomeTotals totals_;
  std::map<int, OutcomeTotals> dates_;  // month * 256 + day
  std::unordered_map<std::uint64_t, std::size_t> node_index_;  // into nodes_
  std::vector<NodeTotals> nodes_;      // in the order first read
};

// count / total in percent with two decimals, "0.00" when total is 0.
std::string percent_text(std::int64_t count, std::int64_t total);
