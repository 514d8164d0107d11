// The line-by-line reading that a chunk's split is held against.
#include "support/line_by_line.h"

#include <cstdint>

#include "log/line_parser.h"
#include "log/log_line.h"

// Builds the expected records one line at a time, with fold telling whether the last record may
// still absorb a stamp-only line. Three stamp-only lines at the start give two records: the first
// stands alone, the second is pushed, and the third only replaces the second's stamp.
std::vector<LineRecord> records_line_by_line(ChunkCursor& chunk) {
  std::vector<LineRecord> records;
  LogLine line{};
  bool fold = false;
  while (read_tagged_line(chunk, line)) {
    const LineRecord record = line_record(line);
    if (record.kind == LineKind::kStampOnly && fold) {
      records.back().stamp = record.stamp;
      continue;
    }
    // Evaluated before the push, so the first record leaves fold false. A record of another kind
    // also clears it and ends the run.
    fold = record.kind == LineKind::kStampOnly && !records.empty();
    records.push_back(record);
  }
  return records;
}

std::vector<LineRecord> records_of_split(ChunkCursor& chunk) {
  std::vector<LineRecord> records;
  // The condition does the work, filling the same vector call after call until split_chunk returns
  // true.
  while (!split_chunk(chunk, records, SIZE_MAX)) {
  }
  return records;
}

// Prints all three values whatever time_fields says, so a difference in an unused value shows too.
std::string record_text(const LineRecord& record) {
  const Stamp& s = record.stamp;
  return "kind " + std::to_string(static_cast<int>(record.kind)) + " at " +
         std::to_string(s.month) + "/" + std::to_string(s.day) + " " + std::to_string(s.hour) +
         ":" + std::to_string(s.minute) + ":" + std::to_string(s.second) + " result " +
         std::to_string(record.result) + " fields " + std::to_string(record.time_fields) +
         " values " + std::to_string(record.values[0]) + " " + std::to_string(record.values[1]) +
         " " + std::to_string(record.values[2]);
}

std::vector<std::string> record_texts(const std::vector<LineRecord>& records) {
  std::vector<std::string> texts;
  for (const LineRecord& record : records) texts.push_back(record_text(record));
  return texts;
}
