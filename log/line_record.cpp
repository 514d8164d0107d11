// Reducing tagged lines to records, and a chunk to its records.
#include "log/line_record.h"

#include <cstring>
#include <string_view>

#include "common/ascii.h"
#include "log/message_prefilter.h"
#include "log/tokenizer.h"

namespace {

// Reads "h:m:s" into values, stopping at the first number that cannot be read
// or the first colon that is missing; returns how many numbers it read.
std::uint8_t read_connect_time(const char* text, std::uint16_t (&values)[3]) {
  std::string_view rest(text);
  std::uint8_t fields = 0;
  for (; fields < 3; ++fields) {
    if (fields > 0) {
      if (rest.empty() || rest.front() != ':') break;
      rest.remove_prefix(1);
    }
    std::size_t used = 0;
    bool digits_seen = false;
    const std::uint32_t value = read_number(rest, used, digits_seen);
    if (!digits_seen) break;
    values[fields] = static_cast<std::uint16_t>(value);
    rest.remove_prefix(used);
  }
  return fields;
}

// "Session With": the connect time behind "Time:", when it has one.
void note_connect_time(const char* message, LineRecord& record) {
  const char* time = std::strstr(message, "Time:");
  // The numbers start past "Time:" and the one character behind it, which
  // is always there: the message ends in its appended blank.
  if (time == nullptr) return;
  record.time_fields = read_connect_time(time + 6, record.values);
  if (record.time_fields > 0) record.kind = LineKind::kConnectTime;
}

// A message that may name an outcome, or else say "No Dial Tone".
void note_outcome(const char* message, LineRecord& record) {
  const ResultType result = result_type_of(message);
  if (result != kUnknownResult) {
    record.kind = LineKind::kOutcome;
    record.result = static_cast<std::uint8_t>(result);
  } else if (starts_with_any_case(message, "No Dial Tone")) {
    record.kind = LineKind::kNoDialTone;
  }
}

}  // namespace

ResultType result_type_of(const char* message) {
  // A name can only match a message that begins with its first letter.
  const char first = ascii_lower(message[0]);
  for (int i = kConnect; i < kResultTypeCount; ++i) {
    if (ascii_lower(result_names[i][0]) != first) continue;
    if (starts_with_any_case(message, result_names[i])) return static_cast<ResultType>(i);
  }
  return kUnknownResult;
}

LineRecord message_record(const char* message) {
  LineRecord record{};
  // Every pattern begins with another letter, but for the outcomes and
  // "No Dial Tone"; a message that begins with none of them is plain.
  switch (ascii_lower(message[0])) {
    case 'p':
      if (starts_with_exact(message, "Processing node")) record.kind = LineKind::kProcessingNode;
      break;
    case 'e':
      if (starts_with_exact(message, "End of connection attempt")) {
        record.kind = LineKind::kEndOfAttempt;
      }
      break;
    case 'r':
      if (starts_with_any_case(message, "Ring ")) record.kind = LineKind::kRing;
      break;
    case 's':
      if (starts_with_any_case(message, "Session With")) note_connect_time(message, record);
      break;
    case 'c':
    case 'b':
    case 'n':
    case 'i':
    case 'o':
      note_outcome(message, record);
      break;
    default:
      break;
  }
  return record;
}

LineRecord line_record(const LogLine& line) {
  // The first word is read whole, within the message's block (log_line.h).
  static_assert(sizeof(std::uint64_t) <= kMessageBlockBytes);
  LineRecord record{};
  if (may_match_a_pattern(line.message)) record = message_record(line.message);
  record.stamp = line.stamp;
  if (record.kind == LineKind::kProcessingNode) {
    record.values[0] = static_cast<std::uint16_t>(line.zone);
    record.values[1] = static_cast<std::uint16_t>(line.net);
    record.values[2] = static_cast<std::uint16_t>(line.node);
  }
  return record;
}
