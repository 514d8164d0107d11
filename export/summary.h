// The sums the web page shows: per outcome, per date and per node, added up
// record by record over every input file, each record on its own date; a
// node takes about 60 bytes whatever the records hold: its sums and last
// date in 48 bytes, kept in the order first read, and a place in an index
// of 32-bit numbers kept at most three quarters full.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "calls/call_record.h"
#include "common/result_type.h"
#include "export/date_order.h"
#include "export/history_dates.h"

struct OutcomeTotals {
  std::int64_t counts[kResultTypeCount] = {};
  std::int64_t seconds[kResultTypeCount] = {};  // the report's Time column, summed
  std::int64_t attempts() const;
  void add(const OutcomeTotals& other);
  // Adds a checked record whose Time column holds seconds.
  void add(const CallRecord& record, std::int64_t seconds);
};

struct SpanDay {
  DayKey key;
  OutcomeTotals totals;
};

// The dates of the page: every day from the first to the last.
struct DateSpan {
  std::vector<SpanDay> days;    // in order, the days without attempts included
  OutcomeTotals unknown;        // of the records of no known date
  std::int64_t unknown_dates = 0;  // how many months and days such records have
  std::int64_t empty_days = 0;
  // Of a history that holds logs' reads: the empty days that a read covered
  // (quiet days) and those no read covered (no log), which add up to
  // empty_days; and the attempts dated out of their log's order.
  bool logs_read = false;
  std::int64_t quiet_days = 0;
  std::int64_t no_log_days = 0;
  std::int64_t out_of_order = 0;
  // True when the days are of more than one calendar year.
  bool crosses_year() const;
  // "Mar 5", with ", 2027" when with_year.
  std::string text(DayKey key, bool with_year) const;
};

// A row of the node tables: the attempts by the outcomes it shows.
struct NodeRow {
  std::string address;
  std::int16_t zone = 0, net = 0, node = 0;  // of the address
  std::int64_t connects = 0, busy = 0, no_answer = 0, no_carrier = 0;
  std::int64_t other = 0;  // of the unknown result and results 5 to 7
  std::int64_t connect_seconds = 0;
  DayKey last_tried = kNoDay;  // the latest known date of its attempts
  std::int64_t attempts() const { return connects + busy + no_answer + no_carrier + other; }
  void add(const NodeRow& row);
};

// The first rows of a node table and the sum of the nodes left out.
struct NodeRanking {
  std::vector<NodeRow> shown;  // most attempts first; equal ones in the order first read
  NodeRow rest;
  std::size_t nodes = 0;  // all the nodes the table is of
};

class PageSums {
 public:
  // Adds a checked record of a pav.dat file of that date to the totals of
  // its outcome, date and node. The record is dated on its own by the
  // file's date (record_date): the files' order and the other records move
  // it nowhere.
  void add(const CallRecord& record, const IsoDate& file_date);
  // Adds a checked record of a history, of the day (kNoDay for an unknown date).
  void add_dated(const CallRecord& record, DayKey day);
  // A read of a log covered the days from first to last: an empty day among
  // them was quiet, not without a log.
  void cover_days(DayKey first, DayKey last);
  // Attempts of logs dated out of their log's order.
  void add_out_of_order(std::int64_t attempts) { out_of_order_ += attempts; }

  const OutcomeTotals& totals() const { return totals_; }
  // Every day from the first date to the last, and the unknown dates.
  DateSpan span() const;
  std::size_t node_count() const { return nodes_.size(); }
  // The first shown nodes by attempts, of every node or of those never
  // connected.
  NodeRanking ranked_nodes(std::size_t shown, bool never_connected_only) const;

 private:
  // The five sums of a node's row, each the low 32 bits of its count: one
  // that passes 2^32 carries into carries_, which only such rare nodes take.
  struct NodeSums {
    std::int64_t connect_seconds;
    DayKey last;
    std::uint32_t counts[5];  // connects, busy, no answer, no carrier, other
    std::int16_t zone, net, node;
  };

  // Adds the record to the totals and its node's sums; the node's place.
  std::size_t add_sums(const CallRecord& record, std::int64_t& seconds);
  std::size_t node_at(const CallRecord& record);
  void add_unknown(const CallRecord& record, std::int64_t seconds);
  // The row of the node at the place; its address only when asked for.
  NodeRow row_of(std::size_t place, bool with_address) const;
  void grow_index();

  OutcomeTotals totals_;
  std::map<DayKey, OutcomeTotals> days_;
  std::map<DayKey, DayKey> covered_;      // first day to last, of the logs' reads
  bool logs_read_ = false;
  std::int64_t out_of_order_ = 0;
  OutcomeTotals unknown_;
  std::vector<bool> unknown_seen_;  // by month * 256 + day
  std::deque<NodeSums> nodes_;        // in the order first read
  std::vector<std::uint32_t> index_;  // 1 + the node's place in nodes_, 0 for none
  std::unordered_map<std::size_t, std::array<std::uint32_t, 5>> carries_;  // by place in nodes_
};

// count / total in percent with two decimals, "0.00" when total is 0.
std::string percent_text(std::int64_t count, std::int64_t total);
