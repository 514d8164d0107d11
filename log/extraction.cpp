// The extraction's state machine over the messages of the tagged lines.
#include "log/extraction.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "calls/call_table.h"
#include "common/ascii.h"
#include "log/log_reader.h"
#include "log/tokenizer.h"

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

void open_attempt(Extraction& state, const LogLine& line) {
  if (state.in_attempt) append_pending(state);
  state.pending.zone = line.zone;
  state.pending.net = line.net;
  state.pending.node = line.node;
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
void note_other_line(Extraction& state, const LogLine& line) {
  if (state.in_attempt) {
    if (state.pending.result == 0) {
      state.pending.result = result_type_of(line.message);
    } else {
      note_session_line(state.pending, line.message);
    }
  }
  if (state.pending.result != 0) state.pending.end = line.stamp;
}

void take_line(Extraction& state, const LogLine& line) {
  if (starts_with_exact(line.message, "Processing node")) {
    open_attempt(state, line);
  } else if (starts_with_exact(line.message, "End of connection attempt")) {
    close_attempt(state);
  } else if (state.in_attempt && starts_with_any_case(line.message, "Ring ")) {
    close_attempt(state);
  } else {
    note_other_line(state, line);
  }
}

// Reads "h:m:s" into the clock of start, stopping at the first number that
// cannot be read or the first colon that is missing.
void read_connect_time(Stamp& start, const char* text) {
  std::string_view rest(text);
  std::uint16_t* fields[] = {&start.hour, &start.minute, &start.second};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (rest.empty() || rest.front() != ':') return;
      rest.remove_prefix(1);
    }
    std::size_t used = 0;
    bool digits_seen = false;
    const std::uint32_t value = read_number(rest, used, digits_seen);
    if (!digits_seen) return;
    *fields[i] = static_cast<std::uint16_t>(value);
    rest.remove_prefix(used);
  }
}

}  // namespace

ResultType result_type_of(const char* message) {
  for (int i = kConnect; i < kResultTypeCount; ++i) {
    if (starts_with_any_case(message, result_names[i])) return static_cast<ResultType>(i);
  }
  return kUnknownResult;
}

void note_session_line(CallRecord& record, const char* message) {
  if (starts_with_any_case(message, "Session With")) {
    const char* time = std::strstr(message, "Time:");
    // The numbers start past "Time:" and the one character behind it, which
    // is always there: the message ends in its appended blank.
    if (time != nullptr) read_connect_time(record.start, time + 6);
  } else if (starts_with_any_case(message, "No Dial Tone")) {
    record.result = kNoDialtone;
  }
}

ExtractedCalls extract_calls(LogFile& log, Stamp first_stamp) {
  Extraction state;
  LogLine line{};
  // A read that finds no line leaves line as it was, so after the loop its
  // stamp is the last tagged line's, or first_stamp when none followed it.
  line.stamp = first_stamp;
  std::printf("Begin Binkley log processing\n");
  while (read_tagged_line(log, line)) take_line(state, line);
  state.found.period = Period{first_stamp, line.stamp};

  if (log_reached_end(log)) {
    if (state.in_attempt) append_pending(state);
  } else {
    state.found.count = 0;
  }
  if (state.found.not_counted > 0) {
    std::printf("Call table full: %lld outbound calls not counted\n", state.found.not_counted);
  }
  std::printf("End Binkley log processing\n\n");
  return std::move(state.found);
}
