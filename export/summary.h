// The sums the web page shows: per outcome, per date and per node, added up
// record by record over every input file. Dates take a fixed table (every
// month and day a record can hold); a node takes about 50 bytes whatever
// the records hold: its sums in 40 bytes, kept in the order first read, and
// a place in an index of 32-bit numbers kept at most three quarters full.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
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

// A row of the node tables: the attempts by the outcomes it shows.
struct NodeRow {
  std::string address;
  std::int16_t zone = 0, net = 0, node = 0;  // of the address
  std::int64_t connects = 0, busy = 0, no_answer = 0, no_carrier = 0;
  std::int64_t other = 0;  // of the unknown result and results 5 to 7
  std::int64_t connect_seconds = 0;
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
  // Adds a checked record to the totals of its outcome, date and node.
  void add(const CallRecord& record);

  const OutcomeTotals& totals() const { return totals_; }
  // Every date with attempts, month then day.
  std::vector<DateTotals> dates() const;
  std::size_t node_count() const { return nodes_.size(); }
  // The first shown nodes by attempts, of every node or of those never
  // connected.
  NodeRanking ranked_nodes(std::size_t shown, bool never_connected_only) const;

 private:
  // The five sums of a node's row, each the low 32 bits of its count: one
  // that passes 2^32 carries into carries_, which only such rare nodes take.
  struct NodeSums {
    std::int64_t connect_seconds;
    std::uint32_t counts[5];  // connects, busy, no answer, no carrier, other
    std::int16_t zone, net, node;
  };

  std::size_t node_at(const CallRecord& record);
  // The row of the node at the place; its address only when asked for.
  NodeRow row_of(std::size_t place, bool with_address) const;
  void grow_index();

  OutcomeTotals totals_;
  std::vector<OutcomeTotals> dates_;  // by month * 256 + day, made at the first record
  std::deque<NodeSums> nodes_;        // in the order first read
  std::vector<std::uint32_t> index_;  // 1 + the node's place in nodes_, 0 for none
  std::unordered_map<std::size_t, std::array<std::uint32_t, 5>> carries_;  // by place in nodes_
};

// count / total in percent with two decimals, "0.00" when total is 0.
std::string percent_text(std::int64_t count, std::int64_t total);
