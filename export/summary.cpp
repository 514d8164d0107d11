// The sums of the web page; see summary.h.
#include "export/summary.h"

#include <algorithm>
#include <cstdio>

#include "export/export_row.h"

std::int64_t OutcomeTotals::attempts() const {
  std::int64_t sum = 0;
  for (std::int64_t count : counts) sum += count;
  return sum;
}

void OutcomeTotals::add(const OutcomeTotals& other) {
  for (int i = 0; i < kResultTypeCount; ++i) {
    counts[i] += other.counts[i];
    seconds[i] += other.seconds[i];
  }
}

namespace {

void add_record(OutcomeTotals& totals, const CallRecord& record, std::int64_t seconds) {
  totals.counts[record.result] += record.count;
  totals.seconds[record.result] += seconds;
}

std::uint64_t node_key(const CallRecord& record) {
  return std::uint64_t{static_cast<std::uint16_t>(record.zone)} << 32 |
         std::uint64_t{static_cast<std::uint16_t>(record.net)} << 16 |
         static_cast<std::uint16_t>(record.node);
}

}  // namespace

void PageSums::add(const CallRecord& record) {
  std::int64_t seconds = 0;
  row_seconds(record, seconds);
  add_record(totals_, record, seconds);
  add_record(dates_[record.start.month * 256 + record.start.day], record, seconds);
  auto [at, added] = node_index_.try_emplace(node_key(record), nodes_.size());
  if (added) {
    nodes_.push_back(NodeTotals{std::to_string(record.zone) + ":" + std::to_string(record.net) +
                                    "/" + std::to_string(record.node),
                                {}});
  }
  add_record(nodes_[at->second].totals, record, seconds);
}

std::vector<DateTotals> PageSums::dates() const {
  std::vector<DateTotals> dates;
  dates.reserve(dates_.size());
  for (const auto& [key, totals] : dates_) dates.push_back(DateTotals{key / 256, key % 256, totals});
  return dates;
}

std::vector<NodeTotals> PageSums::nodes_by_attempts() const {
  std::vector<NodeTotals> nodes = nodes_;
  std::stable_sort(nodes.begin(), nodes.end(), [](const NodeTotals& a, const NodeTotals& b) {
    return a.totals.attempts() > b.totals.attempts();
  });
  return nodes;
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
