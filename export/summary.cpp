// The sums of the web page; see summary.h.
#include "export/summary.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include "export/export_row.h"

std::int64_t OutcomeTotals::attempts() const {
  std::int64_t sum = 0;
  for (std::int64_t count : counts) sum += count;
  return sum;
}

namespace {

void add_record(OutcomeTotals& totals, const CallRecord& record, const ExportRow& row) {
  totals.counts[record.result] += record.count;
  if (row.has_time) totals.seconds[record.result] += row.seconds;
}

}  // namespace

Summary summarize(const std::vector<CallRecord>& records) {
  Summary summary;
  std::map<std::pair<int, int>, OutcomeTotals> dates;
  std::map<std::tuple<int, int, int>, std::size_t> node_index;
  for (const CallRecord& record : records) {
    const ExportRow row = export_row(record);
    add_record(summary.totals, record, row);
    add_record(dates[{record.start.month, record.start.day}], record, row);
    const auto key = std::make_tuple(record.zone, record.net, record.node);
    auto [at, added] = node_index.try_emplace(key, summary.nodes.size());
    if (added) summary.nodes.push_back(NodeTotals{row.address, {}});
    add_record(summary.nodes[at->second].totals, record, row);
  }
  for (const auto& [date, totals] : dates) {
    summary.dates.push_back(DateTotals{date.first, date.second, totals});
  }
  std::stable_sort(summary.nodes.begin(), summary.nodes.end(),
                   [](const NodeTotals& a, const NodeTotals& b) {
                     return a.totals.attempts() > b.totals.attempts();
                   });
  return summary;
}

std::string clock_text(std::int64_t seconds) {
  const bool negative = seconds < 0;
  const std::uint64_t magnitude =
      negative ? 0u - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
  char text[40];
  std::snprintf(text, sizeof text, "%s%02llu:%02llu:%02llu", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / 3600),
                static_cast<unsigned long long>(magnitude / 60 % 60),
                static_cast<unsigned long long>(magnitude % 60));
  return text;
}

std::string percent_text(std::int64_t count, std::int64_t total) {
  if (total == 0) return "0.00";
  // Hundredths of a percent, rounded half up, in whole numbers.
  const std::int64_t hundredths = (count * 20000 / total + 1) / 2;
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(hundredths / 100),
                static_cast<long long>(hundredths % 100));
  return text;
}
