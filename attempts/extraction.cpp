// The extraction's state machine over the records of the tagged lines.
#include "attempts/extraction.h"

#include <cerrno>
#include <new>
#include <utility>

#include "calls/call_table.h"

namespace {

// The state machine: the attempt being read, and what was found so far.
struct Extraction {
  ExtractedCalls found;
  CallRecord pending{};
  bool in_attempt = false;
};

void append_pending(Extraction& state) {
  ExtractedCalls& found = state.found;
  const std::int16_t next = append_call(found.table, state.pending, found.count);
  if (next == found.count) ++found.not_counted;
  found.count = next;
}

void open_attempt(Extraction& state, const LineRecord& line) {
  if (state.in_attempt) append_pending(state);
  state.pending.zone = static_cast<std::int16_t>(line.values[0]);
  state.pending.net = static_cast<std::int16_t>(line.values[1]);
  state.pending.node = static_cast<std::int16_t>(line.values[2]);
  state.pending.start = line.stamp;
  state.pending.result = kUnknownResult;
  state.pending.duration = 0;
  state.in_attempt = true;
}

void close_attempt(Extraction& state) {
  if (state.in_attempt) append_pending(state);
  state.in_attempt = false;
}

// Any other line: it may name the outcome or, once the outcome is known,
// bring the connect time; while an outcome stands it moves the end stamp.
void note_other_line(Extraction& state, const LineRecord& line) {
  if (state.in_attempt) {
    if (state.pending.result == 0) {
      if (line.kind == LineKind::kOutcome) state.pending.result = static_cast<ResultType>(line.result);
    } else {
      note_session_record(state.pending, line);
    }
  }
  if (state.pending.result != 0) state.pending.end = line.stamp;
}

void take_line(Extraction& state, const LineRecord& line) {
  switch (line.kind) {
    case LineKind::kProcessingNode:
      open_attempt(state, line);
      break;
    case LineKind::kEndOfAttempt:
      close_attempt(state);
      break;
    case LineKind::kRing:
      if (state.in_attempt) {
        close_attempt(state);
      } else {
        note_other_line(state, line);
      }
      break;
    default:
      note_other_line(state, line);
      break;
  }
}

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
  Extraction state;
  // The log's first tagged line counts only for its stamp.
  Stamp first{};
  if (const LineRecord* line = lines.next()) {
    first = line->stamp;
    state.found.saw_tagged_line = true;
  }
  state.found.period = Period{first, first};
  // A table that cannot grow ends the reading as a read error does.
  try {
    while (const LineRecord* line = lines.next()) {
      state.found.period.last = line->stamp;
      take_line(state, *line);
    }
    if (lines.reached_end() && state.in_attempt) append_pending(state);
  } catch (const std::bad_alloc&) {
    lines.fail(ENOMEM);
  }
  if (!lines.reached_end()) {
    state.found.read_error = lines.error();
    state.found.count = 0;
  }
  return std::move(state.found);
}
