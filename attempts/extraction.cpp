// pav's extraction: the attempt scan gathering into the call table.
#include "attempts/extraction.h"

#include <utility>

#include "attempts/attempt_scan.h"
#include "calls/call_table.h"

namespace {

// Appends each attempt to the table while it has room, and counts the rest.
struct TableConsumer {
  ExtractedCalls& found;
  void take(const CallRecord& record, const Stamp&) {
    const std::int16_t next = append_call(found.table, record, found.count);
    if (next == found.count) ++found.not_counted;
    found.count = next;
  }
};

}  // namespace

void note_session_record(CallRecord& record, const LineRecord& line) {
  if (line.kind == LineKind::kConnectTime) {
    std::uint16_t* fields[] = {&record.start.hour, &record.start.minute, &record.start.second};
    for (int i = 0; i < line.time_fields; ++i) *fields[i] = line.values[i];
  } else if (line.kind == LineKind::kNoDialTone) {
    record.result = kNoDialtone;
  }
}

ExtractedCalls extract_calls(RecordStream& lines) {
  ExtractedCalls found;
  TableConsumer consumer{found};
  const ScannedLog scanned = scan_attempts(lines, consumer);
  found.period = scanned.period;
  found.saw_tagged_line = scanned.saw_tagged_line;
  if (!scanned.read_to_end) {
    found.read_error = scanned.read_error;
    found.count = 0;
  }
  return found;
}
