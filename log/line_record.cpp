// Reducing tagged lines to records, and a chunk to its records.
#include "log/line_record.h"

#include <cstring>
#include <string_view>

#include "common/ascii.h"
#include "log/byte_word.h"
#include "log/log_reader.h"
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

// A test of a message's first eight bytes that every message some pattern
// matches passes: one table row for each first byte. A byte b passes where
// (b | fold) & mask is want's byte; fold makes letters small where a pattern
// matches in either case.
struct Prefilter {
  std::uint64_t fold = 0;
  std::uint64_t mask = 0;
  std::uint64_t want = 1;  // mask 0 never gives 1: no pattern begins so
};

struct Prefilters {
  Prefilter row[256];
};

// The row for a pattern, over its first eight bytes at most.
constexpr Prefilter prefilter(std::string_view pattern, bool any_case) {
  Prefilter filter{0, 0, 0};
  for (std::size_t i = 0; i < pattern.size() && i < 8; ++i) {
    const char c = pattern[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const std::uint64_t fold = any_case && letter ? 0x20 : 0;
    filter.fold |= fold << (8 * i);
    filter.mask |= std::uint64_t{0xFF} << (8 * i);
    filter.want |= (static_cast<std::uint64_t>(static_cast<unsigned char>(c)) | fold) << (8 * i);
  }
  return filter;
}

constexpr Prefilters make_prefilters() {
  Prefilters filters{};
  const auto add = [&](std::string_view pattern, bool any_case) {
    const Prefilter filter = prefilter(pattern, any_case);
    const char first = pattern[0];
    filters.row[static_cast<unsigned char>(first)] = filter;
    if (any_case) {
      const char other = first >= 'a' ? static_cast<char>(first - 0x20) : static_cast<char>(first + 0x20);
      filters.row[static_cast<unsigned char>(other)] = filter;
    }
  };
  add("Processing node", false);
  add("End of connection attempt", false);
  add("Ring ", true);
  add("Session With", true);
  add("Connect", true);
  add("Busy", true);
  add("No ", true);  // No Answer, No Carrier, No Dialtone, No Dial Tone
  add("Incoming call", true);
  add("Other node sending", true);
  return filters;
}

constexpr Prefilters kPrefilters = make_prefilters();

// False for nearly every plain message: one that no pattern can match.
bool may_match_a_pattern(const char* message) {
  const Prefilter& filter = kPrefilters.row[static_cast<unsigned char>(message[0])];
  return ((load_byte_word(message) | filter.fold) & filter.mask) == filter.want;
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
  // A message holds at least eight bytes of room, so its first word can be read.
  static_assert(kMessageSize >= 8);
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

bool split_chunk(ChunkCursor& chunk, std::vector<LineRecord>& records, std::size_t most) {
  const std::size_t first = records.size();
  // The last record is plain and not the first appended: a plain line folds into it.
  bool fold = false;
  LogLine line{};
  while (records.size() < most) {
    if (!read_tagged_line(chunk, line)) return true;
    const LineRecord record = line_record(line);
    if (record.kind != LineKind::kPlain) {
      fold = false;
    } else if (fold) {
      records.back().stamp = record.stamp;
      continue;
    } else {
      fold = records.size() > first;
    }
    records.push_back(record);
  }
  return false;
}
