// Splitting a well-formed tagged line at its fixed positions, and telling
// whole lines apart in the buffer. The layout test and the search for the
// message's end look at sixteen bytes at a time: every tagged line of the log
// passes through here.
#include "log/fixed_layout_line.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "common/month_names.h"
#include "log/byte_lanes.h"
#include "log/byte_word.h"
#include "log/log_file.h"
#include "log/message_prefilter.h"

namespace {

// The layout of a line's first 23 bytes, one class a byte: '?' any byte,
// '9' a digit, 'A' an ASCII letter, anything else that very byte.
constexpr char kLayout[] = "? 99 AAA 99:99:99 BINK ";
constexpr std::size_t kMessageStart = sizeof kLayout - 1;
// The layout is tested as two overlapping runs of sixteen bytes.
constexpr std::size_t kRunStarts[] = {0, kMessageStart - kLaneCount};

// What one run of the layout asks of its bytes: a byte b passes when
// (b | fold) - low <= span, all unsigned bytes. fold is 0x20 for letters,
// so A to Z become a to z; '?' has low 0 and span 0xFF.
struct RunTest {
  unsigned char fold[kLaneCount];
  unsigned char low[kLaneCount];
  unsigned char span[kLaneCount];
};

constexpr RunTest run_test(std::size_t start) {
  RunTest test{};
  for (std::size_t i = 0; i < kLaneCount; ++i) {
    const char c = kLayout[start + i];
    unsigned char low = static_cast<unsigned char>(c), span = 0, fold = 0;
    if (c == '?') low = 0, span = 0xFF;
    if (c == '9') low = '0', span = 9;
    if (c == 'A') low = 'a', span = 'z' - 'a', fold = 0x20;
    test.fold[i] = fold;
    test.low[i] = low;
    test.span[i] = span;
  }
  return test;
}

constexpr RunTest kRunTests[] = {run_test(kRunStarts[0]), run_test(kRunStarts[1])};

LaneMask run_passes(const char* p, const RunTest& test) {
  const Lanes bytes = load_lanes(p) | load_lanes(test.fold);
  return bytes - load_lanes(test.low) <= load_lanes(test.span);
}

bool has_fixed_layout(const char* p) {
  return all_lanes_set(run_passes(p + kRunStarts[0], kRunTests[0]) &
                       run_passes(p + kRunStarts[1], kRunTests[1]));
}

// The clock "HH:MM:SS" at p as three numbers, all read at once: less '0',
// every byte is a digit or 10 (a colon), so each byte times ten plus the byte
// after it fits in its byte, and bytes 0, 3 and 6 hold the hour, the minute
// and the second.
void read_clock(const char* p, Stamp& stamp) {
  const std::uint64_t digits = load_byte_word(p) - 0x3030303030303030ull;
  const std::uint64_t numbers = digits * 10 + (digits >> 8);
  stamp.hour = static_cast<std::uint8_t>(numbers);
  stamp.minute = static_cast<std::uint8_t>(numbers >> 24);
  stamp.second = static_cast<std::uint8_t>(numbers >> 48);
}

// The three letters of a month name folded to small letters, as one number
// with the first letter in its low byte.
constexpr std::uint32_t month_key(const char* letters) {
  return static_cast<std::uint32_t>((letters[0] | 0x20) | (letters[1] | 0x20) << 8 |
                                    (letters[2] | 0x20) << 16);
}

constexpr std::uint32_t kMonthKeys[kUnknownMonth] = {
    month_key("Jan"), month_key("Feb"), month_key("Mar"), month_key("Apr"),
    month_key("May"), month_key("Jun"), month_key("Jul"), month_key("Aug"),
    month_key("Sep"), month_key("Oct"), month_key("Nov"), month_key("Dec"),
};

// Folded to small letters, the second and third letters of the twelve names
// add up to twelve different numbers modulo 32. That sum picks the one name
// three letters can be, and a comparison of all three confirms it.
constexpr std::size_t month_slot(std::uint32_t key) {
  return ((key >> 8 & 0xFF) + (key >> 16 & 0xFF)) % 32;
}

// A slot holds the key of the name that falls in it and that name's month;
// a slot no name falls in holds key 0, which no three letters give.
struct MonthSlot {
  std::uint32_t key = 0;
  std::uint8_t month = kUnknownMonth;
};

struct MonthSlots {
  MonthSlot slot[32];
};

constexpr MonthSlots month_slots() {
  MonthSlots slots{};
  for (int i = 0; i < kUnknownMonth; ++i) {
    slots.slot[month_slot(kMonthKeys[i])] = MonthSlot{kMonthKeys[i], static_cast<std::uint8_t>(i)};
  }
  return slots;
}

constexpr MonthSlots kMonthSlots = month_slots();

constexpr bool each_month_has_its_own_slot() {
  for (int i = 0; i < kUnknownMonth; ++i) {
    if (kMonthSlots.slot[month_slot(kMonthKeys[i])].month != i) return false;
  }
  return true;
}
static_assert(each_month_has_its_own_slot());

// The month of three ASCII letters, in either case, held as month_key holds
// them but for their case; 12 when they name none.
std::uint8_t month_of(std::uint32_t letters) {
  const std::uint32_t key = letters | 0x202020;
  const MonthSlot& slot = kMonthSlots.slot[month_slot(key)];
  return slot.key == key ? slot.month : kUnknownMonth;
}

// Where a message stops: a carriage return, a tab or a zero byte.
bool stops_message(char byte) { return byte == '\r' || byte == '\t' || byte == '\0'; }

LaneMask lanes_that_stop_message(Lanes bytes) {
  return (bytes == every_lane('\r')) | (bytes == every_lane('\t')) | (bytes == every_lane(0));
}

// How many runs of sixteen bytes copy_to_byte_below_0x0e looks at in one go.
constexpr std::size_t kFirstRuns = 4;

// The bytes below 0x0E take in every byte that can stop a message (zero, tab,
// carriage return) and the line feed; a byte from 0x0E up never does. One
// comparison finds them all.
constexpr unsigned char kFirstPlainByte = 0x0E;

// One bit for each byte below 0x0E in the first runs at text, byte i in bit
// i. Nearly every message stops within them: they are tested together, so
// that one branch, nearly always taken, finds the stop.
std::uint64_t first_runs_stops(const char* text) {
  std::uint64_t stops = 0;
  for (std::size_t run = 0; run < kFirstRuns; ++run) {
    const Lanes bytes = load_lanes(text + run * kLaneCount);
    stops |= std::uint64_t{lane_bits(bytes < every_lane(kFirstPlainByte))} << (run * kLaneCount);
  }
  return stops;
}

// Copies the first runs at text to out, sixteen bytes at a time.
void copy_first_runs(const char* text, char* out) {
  for (std::size_t run = 0; run < kFirstRuns; ++run) {
    store_lanes(out + run * kLaneCount, load_lanes(text + run * kLaneCount));
  }
}

// The date and clock at their fixed places.
Stamp stamp_at(const char* p) {
  // "DD Mon H": the day's two digits in bytes 0 and 1, the month's letters
  // in bytes 3 to 5. The day is at most 99, so it never needs cutting.
  const std::uint64_t date = load_byte_word(p + 2);
  Stamp stamp{};
  stamp.day = static_cast<std::uint8_t>((date & 0xFF) * 10 + (date >> 8 & 0xFF) - '0' * 11);
  stamp.month = month_of(static_cast<std::uint32_t>(date >> 24 & 0xFFFFFF));
  read_clock(p + 9, stamp);
  return stamp;
}

// The stamp's bytes as they lie in memory, where the machine is
// little-endian: month, day, then hour, minute and second of 16 bits each.
std::uint64_t stamp_bytes(const Stamp& stamp) {
  return std::uint64_t{stamp.month} | std::uint64_t{stamp.day} << 8 |
         std::uint64_t{stamp.hour} << 16 | std::uint64_t{stamp.minute} << 32 |
         std::uint64_t{stamp.second} << 48;
}

// Appends the blank and the terminator to the message's length bytes.
void end_message(LogLine& line, std::size_t length) {
  line.message[length] = ' ';
  line.message[length + 1] = '\0';
}

void fill_stamp(const char* p, LogLine& line) {
  line.mark = p[0];
  const Stamp stamp = stamp_at(p);
  if constexpr (std::endian::native == std::endian::little && sizeof(Stamp) == 8) {
    // One store of eight bytes, which the next read of the stamp can take
    // straight from the store; five small stores it would have to wait for.
    const std::uint64_t bytes = stamp_bytes(stamp);
    std::memcpy(&line.stamp, &bytes, sizeof bytes);
  } else {
    line.stamp = stamp;
  }
}

void set_message(LogLine& line, const char* text, std::size_t length) {
  std::memcpy(line.message, text, length);
  end_message(line, length);
}

// The line a well-formed line's message stop ends, and what of it the
// message keeps.
struct LineEnd {
  std::size_t size = 0;  // 0: the stop is not the line's end
  std::size_t message_length = 0;
};

// Where the line at p ends when its message, length bytes from the fixed
// start, stops at the line's end within its first limit bytes: CR LF, or a
// bare LF, which stays in the message. An empty message is left to the
// reader, which passes over a carriage return before a message.
LineEnd line_end_at_stop(const char* p, std::size_t length, std::size_t limit) {
  const std::size_t at = kMessageStart + length;
  if (length == 0 || at >= limit) return {};
  if (p[at] == '\n') return {at + 1, length + 1};
  if (p[at] == '\r' && at + 1 < limit && p[at + 1] == '\n') return {at + 2, length};
  return {};
}

// Where a tagged line carries its tag, which a line of another program
// lacks.
constexpr std::size_t kTagPosition = std::string_view(kLayout).find("BINK");
constexpr std::string_view kTag = "BINK";

// The bytes a well-formed line must have buffered to be taken at once: its
// layout, the first runs of its message, within which the message must stop,
// and the line feed behind a carriage return there.
constexpr std::size_t kLineView = kMessageStart + kFirstRuns * kLaneCount + 1;

// The tagged line in the fixed layout at p when its message stops at the
// line's end, CR LF or a bare LF, within the view; size 0 for any other.
WholeLine fixed_layout_whole_line(const char* p) {
  const char* text = p + kMessageStart;
  const std::uint64_t stops = first_runs_stops(text);
  if (stops == 0) return {};
  const auto length = static_cast<std::size_t>(std::countr_zero(stops));
  const LineEnd end = line_end_at_stop(p, length, kLineView);
  if (end.size == 0) return {};
  // A shorter message is tested with the blank the reader appends to it.
  const bool plain = length >= 8 && !may_match_a_pattern(text);
  return {plain ? LineClass::kPlain : LineClass::kFixedLayout,
          static_cast<std::uint8_t>(end.message_length), static_cast<std::uint16_t>(end.size)};
}

}  // namespace

bool is_tagged(const char* p, std::size_t size) {
  return size >= kTagPosition + kTag.size() &&
         kTag.compare(0, kTag.size(), p + kTagPosition, kTag.size()) == 0;
}

WholeLine next_whole_line(const char* p, const char* end) {
  const auto available = static_cast<std::size_t>(end - p);
  // A line feed as the mark would end the line right there.
  if (available >= kLineView && p[0] != '\n' && has_fixed_layout(p)) {
    const WholeLine line = fixed_layout_whole_line(p);
    if (line.size != 0) return line;
  }
  const void* line_feed = std::memchr(p, '\n', available < kPieceMax ? available : kPieceMax);
  if (line_feed == nullptr) return {};
  const auto size = static_cast<std::size_t>(static_cast<const char*>(line_feed) - p) + 1;
  return {is_tagged(p, size) ? LineClass::kOther : LineClass::kUntagged, 0,
          static_cast<std::uint16_t>(size)};
}

Stamp fixed_layout_stamp(const char* p) { return stamp_at(p); }

void fill_fixed_layout_line(const char* p, std::size_t message_length, LogLine& line) {
  fill_stamp(p, line);
  // The message lies within the runs that were searched for its stop, which
  // are buffered: copied whole.
  copy_first_runs(p + kMessageStart, line.message);
  end_message(line, message_length);
}

std::size_t message_length(const char* text, const char* end) {
  const std::size_t size = static_cast<std::size_t>(end - text);
  std::size_t at = 0;
  for (; size - at >= kLaneCount; at += kLaneCount) {
    const std::size_t found = first_lane_set(lanes_that_stop_message(load_lanes(text + at)));
    if (found < kLaneCount) return at + found;
  }
  while (at < size && !stops_message(text[at])) ++at;
  return at;
}

bool parse_fixed_layout_line(std::string_view piece, LogLine& line) {
  const char* p = piece.data();
  if (piece.size() < kMessageStart || !has_fixed_layout(p)) return false;
  fill_stamp(p, line);
  // As the message set has it: carriage returns and tabs before the message
  // are passed over, and a zero byte ends the text.
  const char* end = p + piece.size();
  const char* text = p + kMessageStart;
  while (text < end && (*text == '\r' || *text == '\t')) ++text;
  set_message(line, text, message_length(text, end));
  return true;
}
