// The key of a history's row, when several histories are read at once: the
// same row in two of them (a history given twice, a copy, two that hold the
// same nights) is the same attempts, counted once. A row's key is its
// kind (a record of pav.dat, or an attempt read from a log), its record's
// 30 bytes, its year, and its place among the equal rows of its date in its
// history, so that equal rows of one history stay as many as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "calls/call_record.h"
#include "export/history.h"

inline constexpr std::size_t kHistoryKeyBytes = 1 + kCallRecordSize + 2 + 4;

// Makes the keys of one history's rows, given in its order (by date).
class HistoryKeys {
 public:
  // The key of the next row, kHistoryKeyBytes long.
  std::string key_of(const HistoryRow& row);

 private:
  std::optional<IsoDate> date_;                // the date of the rows counted
  std::map<std::string, std::uint32_t> seen_;  // its rows so far, by key without place
};
