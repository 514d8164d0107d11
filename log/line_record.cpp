// Reducing tagged lines to records, and a chunk to its records.
#include "log/line_record.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "log/message_patterns.h"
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

// For each first byte of a message, the patterns it may begin, one bit for
// each index into kMessagePatterns.
using PatternSet = std::uint32_t;
static_assert(kMessagePatterns.size() <= 32, "a PatternSet has a bit for every pattern");

struct FirstByteDispatch {
  PatternSet patterns[256];
};

constexpr FirstByteDispatch make_dispatch() {
  FirstByteDispatch dispatch{};
  for (std::size_t i = 0; i < kMessagePatterns.size(); ++i) {
    for (int byte = 0; byte < 256; ++byte) {
      if (may_begin(kMessagePatterns[i], static_cast<unsigned char>(byte))) {
        dispatch.patterns[byte] |= PatternSet{1} << i;
      }
    }
  }
  return dispatch;
}

constexpr FirstByteDispatch kDispatch = make_dispatch();

// What the message does, as the pattern it begins with says.
void apply(const MessagePattern& pattern, const char* message, LineRecord& record) {
  switch (pattern.action) {
    case MessageAction::kProcessingNode:
      record.kind = LineKind::kProcessingNode;
      break;
    case MessageAction::kEndOfAttempt:
      record.kind = LineKind::kEndOfAttempt;
      break;
    case MessageAction::kRing:
      record.kind = LineKind::kRing;
      break;
    case MessageAction::kSessionWith:
      note_connect_time(message, record);
      break;
    case MessageAction::kOutcome:
      record.kind = LineKind::kOutcome;
      record.result = static_cast<std::uint8_t>(pattern.result);
      break;
    case MessageAction::kNoDialTone:
      record.kind = LineKind::kNoDialTone;
      break;
  }
}

}  // namespace

ResultType result_type_of(const char* message) {
  for (const Outcome& outcome : kOutcomes) {
    if (outcome.message.empty()) continue;
    const MessagePattern pattern{outcome.message, outcome.any_case, MessageAction::kOutcome,
                                 outcome.code};
    if (begins_with(message, pattern)) return outcome.code;
  }
  return kUnknownResult;
}

LineRecord message_record(const char* message) {
  LineRecord record{};
  // Only the patterns that may begin with the message's first byte are
  // tried, in their order; the first the message begins with counts.
  PatternSet candidates = kDispatch.patterns[static_cast<unsigned char>(message[0])];
  while (candidates != 0) {
    const auto index = static_cast<std::size_t>(std::countr_zero(candidates));
    const MessagePattern& pattern = kMessagePatterns[index];
    if (begins_with(message, pattern)) {
      apply(pattern, message, record);
      break;
    }
    candidates &= candidates - 1;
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
