// The sums of the web page; see summary.h.
#include "export/summary.h"

#include <algorithm>
#include <cstdio>
#include <queue>
#include <utility>

#include "export/export_row.h"

// Adds up records by outcome, by day and by node, and derives the day list and node rankings from
// those sums. PageSums::add finds a date and hands over to add_dated; there add_sums feeds the
// totals and the record's node, and then the record goes to its day or to the sums of unknown
// dates. Nodes keep the place they got when first read, and the hash index and the carries refer
// to them by that place. span and ranked_nodes change nothing, so they reflect what was added or
// covered before the call.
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

// The result indexes both arrays unchecked, so it must be below kResultTypeCount.
void OutcomeTotals::add(const CallRecord& record, std::int64_t time) {
  counts[record.result] += record.count;
  seconds[record.result] += time;
}

// The address and last_tried are left alone, so a row used as a sum keeps its own.
void NodeRow::add(const NodeRow& row) {
  connects += row.connects;
  busy += row.busy;
  no_answer += row.no_answer;
  no_carrier += row.no_carrier;
  other += row.other;
  connect_seconds += row.connect_seconds;
}

namespace {

// Every month (0 to 12) and day (0 to 255) a record can hold.
constexpr std::size_t kDateKeys = 13 * 256;

// The sum of a node row a result goes to: connects, busy, no answer, no
// carrier, or the other outcomes.
int node_sum_of(int result) {
  if (result >= kConnect && result <= 4) return result - kConnect;
  return 4;
}

// Casting to 16 bits first keeps a negative number from setting the bits of its neighbours: -1
// becomes 0xFFFF. The final shift folds high bits into the low ones, which are all the mask keeps.
std::uint64_t node_hash(std::int16_t zone, std::int16_t net, std::int16_t node) {
  std::uint64_t key = std::uint64_t{static_cast<std::uint16_t>(zone)} << 32 |
                      std::uint64_t{static_cast<std::uint16_t>(net)} << 16 |
                      static_cast<std::uint16_t>(node);
  key *= 0x9E3779B97F4A7C15u;
  return key ^ key >> 29;
}

}  // namespace

std::size_t PageSums::node_at(const CallRecord& record) {
  if (index_.empty()) grow_index();
  const std::size_t mask = index_.size() - 1;
  std::size_t slot = node_hash(record.zone, record.net, record.node) & mask;
  // Linear probing ends at an empty slot, and there is one because the index is never left more
  // than three quarters full.
  for (; index_[slot] != 0; slot = (slot + 1) & mask) {
    const NodeSums& sums = nodes_[index_[slot] - 1];
    if (sums.zone == record.zone && sums.net == record.net && sums.node == record.node) {
      return index_[slot] - 1;
    }
  }
  nodes_.push_back(NodeSums{0, kNoDay, {}, record.zone, record.net, record.node});
  // Taken after the push, the size is already the new place plus one, which leaves 0 to mean an
  // empty slot.
  index_[slot] = static_cast<std::uint32_t>(nodes_.size());
  if (nodes_.size() * 4 > index_.size() * 3) grow_index();
  return nodes_.size() - 1;
}

// The size stays a power of two, as the mask requires. With 256 slots, the 193rd node triggers the
// doubling. Places are distinct, so reinserting needs no comparison of nodes.
void PageSums::grow_index() {
  std::vector<std::uint32_t> index(index_.empty() ? 256 : index_.size() * 2, 0);
  const std::size_t mask = index.size() - 1;
  for (std::uint32_t place : index_) {
    if (place == 0) continue;
    const NodeSums& sums = nodes_[place - 1];
    std::size_t slot = node_hash(sums.zone, sums.net, sums.node) & mask;
    while (index[slot] != 0) slot = (slot + 1) & mask;
    index[slot] = place;
  }
  index_ = std::move(index);
}

std::size_t PageSums::add_sums(const CallRecord& record, std::int64_t& seconds) {
  row_seconds(record, seconds);
  totals_.add(record, seconds);
  const std::size_t place = node_at(record);
  NodeSums& sums = nodes_[place];
  const int sum = node_sum_of(record.result);
  const std::uint32_t before = sums.counts[sum];
  sums.counts[sum] += static_cast<std::uint32_t>(record.count);
  // An unsigned sum smaller than before has wrapped: 4294967290 plus 10 leaves 4 and carries 1,
  // which row_of joins again as 4294967300.
  if (sums.counts[sum] < before) ++carries_[place][static_cast<std::size_t>(sum)];
  if (record.result == kConnect) sums.connect_seconds += seconds;
  return place;
}

void PageSums::add_unknown(const CallRecord& record, std::int64_t seconds) {
  unknown_.add(record, seconds);
  // Sized on first use; month 12 and day 255 give index 3327, the last of the 3328.
  if (unknown_seen_.empty()) unknown_seen_.resize(kDateKeys);
  unknown_seen_[record.start.month * 256u + record.start.day] = true;
}

void PageSums::add(const CallRecord& record, const IsoDate& file_date) {
  const std::optional<IsoDate> date = record_date(record.start.month, record.start.day, file_date);
  add_dated(record, date ? day_key_of(*date) : kNoDay);
}

void PageSums::add_dated(const CallRecord& record, DayKey day) {
  std::int64_t seconds = 0;
  const std::size_t place = add_sums(record, seconds);
  if (day == kNoDay) return add_unknown(record, seconds);
  days_[day].add(record, seconds);
  // An undated record returns before this, so a node with no dated records keeps kNoDay.
  nodes_[place].last = std::max(nodes_[place].last, day);
}

NodeRow PageSums::row_of(std::size_t place, bool with_address) const {
  const NodeSums& sums = nodes_[place];
  const auto carried = carries_.find(place);
  const auto count = [&](std::size_t i) {
    const std::int64_t carry = carried == carries_.end() ? 0 : carried->second[i];
    return carry << 32 | sums.counts[i];
  };
  NodeRow row;
  row.zone = sums.zone;
  row.net = sums.net;
  row.node = sums.node;
  if (with_address) {
    row.address = std::to_string(sums.zone) + ":" + std::to_string(sums.net) + "/" +
                  std::to_string(sums.node);
  }
  row.connects = count(0);
  row.busy = count(1);
  row.no_answer = count(2);
  row.no_carrier = count(3);
  row.other = count(4);
  row.connect_seconds = sums.connect_seconds;
  row.last_tried = sums.last;
  return row;
}

void PageSums::cover_days(DayKey first, DayKey last) {
  // Set even when the range is empty, so a read that covered no days still makes span sort empty
  // days into quiet and no log.
  logs_read_ = true;
  if (last < first) return;
  // Reads starting on the same day share one entry, which keeps the latest end.
  DayKey& end = covered_[first];
  if (end < last) end = last;
}

DateSpan PageSums::span() const {
  DateSpan span;
  span.logs_read = logs_read_;
  span.out_of_order = out_of_order_;
  // The days the reads covered, as ranges apart from each other, in order.
  std::vector<std::pair<DayKey, DayKey>> ranges;
  for (const auto& [first, last] : covered_) {
    // Overlapping and adjoining ranges merge: 10 to 12 and 13 to 15 become 10 to 15. The search
    // below needs them apart, since it checks only the last range starting at or before the day.
    if (!ranges.empty() && first <= ranges.back().second + 1) {
      if (ranges.back().second < last) ranges.back().second = last;
    } else {
      ranges.emplace_back(first, last);
    }
  }
  const auto covered = [&ranges](DayKey key) {
    const auto after = std::upper_bound(
        ranges.begin(), ranges.end(), key,
        [](DayKey day, const std::pair<DayKey, DayKey>& range) { return day < range.first; });
    return after != ranges.begin() && key <= (after - 1)->second;
  };
  span.unknown = unknown_;
  span.unknown_dates = std::count(unknown_seen_.begin(), unknown_seen_.end(), true);
  if (days_.empty()) return span;
  auto next = days_.begin();
  for (DayKey key = days_.begin()->first; key <= days_.rbegin()->first; ++key) {
    // Day keys have a place for the leap day in each year, which must not show up as an empty day
    // in other years.
    if (day_of(key) == kLeapDay && !is_leap_year(year_of(key))) continue;
    SpanDay day{key, {}};
    if (next != days_.end() && next->first == key) day.totals = (next++)->second;
    // Tests the attempts, not whether an entry exists, so a day whose records count zero attempts
    // is empty too.
    if (day.totals.attempts() == 0) {
      ++span.empty_days;
      if (logs_read_) ++(covered(key) ? span.quiet_days : span.no_log_days);
    }
    span.days.push_back(day);
  }
  return span;
}

bool DateSpan::crosses_year() const {
  return !days.empty() && year_of(days.front().key) != year_of(days.back().key);
}

std::string DateSpan::text(DayKey key, bool with_year) const {
  const CalendarDate date = calendar_date(day_of(key));
  std::string text = date_text(date.month, date.day);
  if (with_year) text += ", " + std::to_string(year_of(key));
  return text;
}

NodeRanking PageSums::ranked_nodes(std::size_t shown, bool never_connected_only) const {
  // The first shown by attempts, then by place, found in one pass with a
  // heap of at most shown nodes whose top is the one to leave out first.
  struct Ranked {
    std::int64_t attempts;
    std::size_t place;
  };
  // The queue's top is the element that ranks last, so popping drops the weakest. With shown at 2
  // and attempts 5, 9, 5, the third node goes, as its place is later.
  const auto before = [](const Ranked& a, const Ranked& b) {
    return a.attempts != b.attempts ? a.attempts > b.attempts : a.place < b.place;
  };
  std::priority_queue<Ranked, std::vector<Ranked>, decltype(before)> first(before);
  NodeRanking ranking;
  for (std::size_t place = 0; place < nodes_.size(); ++place) {
    const NodeRow row = row_of(place, false);
    // Skipped before the counting, so nodes and rest cover only the nodes the table is about.
    if (never_connected_only && row.connects != 0) continue;
    ++ranking.nodes;
    ranking.rest.add(row);
    first.push(Ranked{row.attempts(), place});
    if (first.size() > shown) first.pop();
  }
  while (!first.empty()) {
    ranking.shown.push_back(row_of(first.top().place, true));
    first.pop();
  }
  // The heap gives up the lowest rank first.
  std::reverse(ranking.shown.begin(), ranking.shown.end());
  // The rest is every node's sum less those shown.
  for (const NodeRow& row : ranking.shown) {
    ranking.rest.connects -= row.connects;
    ranking.rest.busy -= row.busy;
    ranking.rest.no_answer -= row.no_answer;
    ranking.rest.no_carrier -= row.no_carrier;
    ranking.rest.other -= row.other;
    ranking.rest.connect_seconds -= row.connect_seconds;
  }
  return ranking;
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
