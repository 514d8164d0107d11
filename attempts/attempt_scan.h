// The attempt scan: the state machine that turns the log's tagged lines into
// outbound call attempts, each handed in log order to a consumer. A template,
// so that a consumer's take is inlined where the scan calls it, once per
// attempt.
#pragma once

#include <cerrno>
#include <new>

#include "calls/call_record.h"
#include "common/result_type.h"
#include "common/stamp.h"
#include "log/line_record.h"
#include "log/record_stream.h"
#include "platform/io_error.h"

// What a scan found besides the attempts.
struct ScannedLog {
  Period period{};          // the stamps of the first and last tagged lines
  bool read_to_end = false; // false when a read failure ended the log early
  IoResult read_error;      // that failure
  // The log had a line tagged as the mailer tags its own: false for an
  // empty log, or one another mailer wrote.
  bool saw_tagged_line = false;
};

// Applies a line of an attempt whose outcome is known: a connect time sets
// the clock of start, "No Dial Tone" sets the outcome.
void note_session_record(CallRecord& record, const LineRecord& line);

// Where the scan stands between two lines: the attempt being read, its
// record so far (duration and count not yet set) and the stamp of the line
// that opened it. A scan of a log read on from where an earlier read ended
// goes on from the state that read ended in.
struct ScanState {
  CallRecord record{};
  Stamp opened{};
  bool in_attempt = false;
};

namespace attempt_scan_detail {

using Pending = ScanState;

template <class Consumer>
void open_attempt(Pending& state, const LineRecord& line, Consumer& consumer) {
  if (state.in_attempt) consumer.take(state.record, state.opened);
  state.record.zone = static_cast<std::int16_t>(line.values[0]);
  state.record.net = static_cast<std::int16_t>(line.values[1]);
  state.record.node = static_cast<std::int16_t>(line.values[2]);
  state.record.start = line.stamp;
  state.record.result = kUnknownResult;
  state.record.duration = 0;
  state.opened = line.stamp;
  state.in_attempt = true;
}

template <class Consumer>
void close_attempt(Pending& state, Consumer& consumer) {
  if (state.in_attempt) consumer.take(state.record, state.opened);
  state.in_attempt = false;
}

// Any other line: it may name the outcome or, once the outcome is known,
// bring the connect time; while an outcome stands it moves the end stamp.
inline void note_other_line(Pending& state, const LineRecord& line) {
  if (state.in_attempt) {
    if (state.record.result == 0) {
      if (line.kind == LineKind::kOutcome) state.record.result = static_cast<ResultType>(line.result);
    } else {
      note_session_record(state.record, line);
    }
  }
  if (state.record.result != 0) state.record.end = line.stamp;
}

template <class Consumer>
void take_line(Pending& state, const LineRecord& line, Consumer& consumer) {
  switch (line.kind) {
    case LineKind::kProcessingNode:
      open_attempt(state, line, consumer);
      break;
    case LineKind::kEndOfAttempt:
      close_attempt(state, consumer);
      break;
    case LineKind::kRing:
      if (state.in_attempt) {
        close_attempt(state, consumer);
      } else {
        note_other_line(state, line);
      }
      break;
    default:
      note_other_line(state, line);
      break;
  }
}

}  // namespace attempt_scan_detail

// Reads the log to its end and hands every outbound call attempt, in log
// order, to consumer.take(record, opened): the record as far as the log
// gives it (zone, net, node, start, end, result; for Connect the start's
// clock is the connect time), and the stamp of the line that opened the
// attempt. An attempt still open at the end of the log is handed over only
// when the log was read to its end. A consumer that cannot grow throws
// std::bad_alloc, which ends the reading as a read error does. Prints
// nothing.
//
// state is where the scan starts and, afterwards, where it ended (with
// in_attempt set when the last attempt handed over was still open). Unless
// goes_on, the log is read from its start: its first tagged line counts for
// its stamp alone, as pav takes it; a read that goes on where an earlier
// one ended takes it as any other line.
template <class Consumer>
ScannedLog scan_attempts(RecordStream& lines, Consumer& consumer, ScanState& state,
                         bool goes_on) {
  using namespace attempt_scan_detail;
  ScannedLog found;
  Stamp first{};
  const LineRecord* line = lines.next();
  if (line != nullptr) {
    first = line->stamp;
    found.saw_tagged_line = true;
  }
  found.period = Period{first, first};
  try {
    if (line != nullptr && goes_on) take_line(state, *line, consumer);
    while ((line = lines.next()) != nullptr) {
      found.period.last = line->stamp;
      take_line(state, *line, consumer);
    }
    if (lines.reached_end() && state.in_attempt) consumer.take(state.record, state.opened);
  } catch (const std::bad_alloc&) {
    lines.fail(ENOMEM);
  }
  found.read_to_end = lines.reached_end();
  if (!found.read_to_end) found.read_error = lines.error();
  return found;
}

// The scan of a whole log, from its start.
template <class Consumer>
ScannedLog scan_attempts(RecordStream& lines, Consumer& consumer) {
  ScanState state;
  return scan_attempts(lines, consumer, state, false);
}
