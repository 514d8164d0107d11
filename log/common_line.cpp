// Splitting a well-formed tagged line at its fixed positions. The layout test
// and the search for the message's end look at eight bytes at a time: every
// tagged line of the log passes through here.
#include "log/common_line.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "common/month_names.h"
#include "log/log_file.h"

namespace {

// The layout of a line's first 23 bytes, one class a byte: '?' any byte,
// '9' a digit, 'A' an ASCII letter, anything else that very byte.
constexpr char kLayout[] = "? 99 AAA 99:99:99 BINK ";
constexpr std::size_t kMessageStart = sizeof kLayout - 1;
// The layout is tested as three overlapping eight-byte words.
constexpr std::size_t kWordStarts[] = {0, 8, kMessageStart - 8};

constexpr std::uint64_t kLanes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// What one word of the layout asks of its eight bytes. A byte b passes when
// (b | fold) & 0x7F lies in [low, high], and when its high bit is clear unless
// its class is '?' (low 0, high 0x7F). Each range test adds a per-byte
// constant to the low seven bits, so no carry ever crosses into the next byte.
struct WordTest {
  std::uint64_t fold = 0;       // 0x20 in letter bytes: A to Z become a to z
  std::uint64_t high_bits = 0;  // 0x80 in bytes that must be seven-bit
  std::uint64_t add_low = 0;    // 0x80 - low: sets the high bit when b >= low
  std::uint64_t add_high = 0;   // 0x7F - high: sets the high bit when b > high
};

constexpr WordTest word_test(std::size_t start) {
  WordTest test;
  for (std::size_t i = 0; i < 8; ++i) {
    const char c = kLayout[start + i];
    unsigned low = static_cast<unsigned char>(c), high = low, fold = 0, high_bit = 0x80;
    if (c == '?') low = 0, high = 0x7F, high_bit = 0;
    if (c == '9') low = '0', high = '9';
    if (c == 'A') low = 'a', high = 'z', fold = 0x20;
    const unsigned shift = 8 * i;  // byte i of load_word
    test.fold |= std::uint64_t{fold} << shift;
    test.high_bits |= std::uint64_t{high_bit} << shift;
    test.add_low |= std::uint64_t{0x80 - low} << shift;
    test.add_high |= std::uint64_t{0x7F - high} << shift;
  }
  return test;
}

constexpr WordTest kWordTests[] = {word_test(kWordStarts[0]), word_test(kWordStarts[1]),
                                   word_test(kWordStarts[2])};

// Eight bytes with byte i in bits 8i to 8i+7.
std::uint64_t load_word(const char* p) {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, p, 8);
    return word;
  }
  for (unsigned i = 0; i < 8; ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  }
  return word;
}

bool word_passes(std::uint64_t word, const WordTest& test) {
  word |= test.fold;
  const std::uint64_t seven_bits = word & ~kHighBits;
  return (word & test.high_bits) == 0 && ((seven_bits + test.add_low) & kHighBits) == kHighBits &&
         ((seven_bits + test.add_high) & kHighBits) == 0;
}

bool has_fixed_layout(const char* p) {
  return word_passes(load_word(p + kWordStarts[0]), kWordTests[0]) &&
         word_passes(load_word(p + kWordStarts[1]), kWordTests[1]) &&
         word_passes(load_word(p + kWordStarts[2]), kWordTests[2]);
}

// Two decimal digits at p; at most 99, so no field ever needs cutting.
std::uint8_t two_digits(const char* p) {
  return static_cast<std::uint8_t>((p[0] - '0') * 10 + (p[1] - '0'));
}

// Three letters folded to small letters, as one number.
constexpr std::uint32_t month_key(const char* letters) {
  return static_cast<std::uint32_t>((letters[0] | 0x20) << 16 | (letters[1] | 0x20) << 8 |
                                    (letters[2] | 0x20));
}

constexpr std::uint32_t kMonthKeys[kUnknownMonth] = {
    month_key("Jan"), month_key("Feb"), month_key("Mar"), month_key("Apr"),
    month_key("May"), month_key("Jun"), month_key("Jul"), month_key("Aug"),
    month_key("Sep"), month_key("Oct"), month_key("Nov"), month_key("Dec"),
};

// The month of three letters, in either case; 12 when it names none.
std::uint8_t month_of(const char* letters) {
  const std::uint32_t key = month_key(letters);
  for (int i = 0; i < kUnknownMonth; ++i) {
    if (key == kMonthKeys[i]) return static_cast<std::uint8_t>(i);
  }
  return kUnknownMonth;
}

// 0x80 in each byte of word that is zero. Bytes above the lowest one so
// marked may be marked in error; the lowest one never is.
constexpr std::uint64_t zero_bytes(std::uint64_t word) {
  return (word - kLanes) & ~word & kHighBits;
}

// 0x80 in each byte below 0x0E, with the same caveat as zero_bytes.
constexpr std::uint64_t bytes_below_0e(std::uint64_t word) {
  return (word - 0x0E * kLanes) & ~word & kHighBits;
}

// 0x80 in each byte of word that is a carriage return, a tab or a zero, with
// the same caveat as zero_bytes.
constexpr std::uint64_t message_stops(std::uint64_t word) {
  if (bytes_below_0e(word) == 0) return 0;  // the usual word: no byte below 0x0E
  return zero_bytes(word) | zero_bytes(word ^ ('\r' * kLanes)) |
         zero_bytes(word ^ ('\t' * kLanes));
}

// The n < 8 bytes at p, then bytes of 0xFF, which no test marks.
std::uint64_t load_short_word(const char* p, std::size_t n) {
  std::uint64_t word = ~std::uint64_t{0};
  for (std::size_t i = 0; i < n; ++i) {
    word &= ~(std::uint64_t{0xFF} << (8 * i));
    word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  }
  return word;
}

// The offset in [text, end) of the first byte that marks() marks, or the
// range's size. marks() must mark its word's lowest such byte exactly and
// mark nothing in a word without one; marks above it may be wrong. Eight
// bytes at a time: a wrong mark needs a real one below it, so the first mark
// met is always real.
template <typename Marks>
std::size_t first_marked(const char* text, const char* end, Marks marks) {
  const std::size_t size = static_cast<std::size_t>(end - text);
  if (size < 8) {
    const std::uint64_t found = marks(load_short_word(text, size));
    return found == 0 ? size : static_cast<std::size_t>(std::countr_zero(found)) / 8;
  }
  std::size_t at = 0;
  for (; size - at >= 8; at += 8) {
    const std::uint64_t found = marks(load_word(text + at));
    if (found != 0) return at + static_cast<std::size_t>(std::countr_zero(found)) / 8;
  }
  if (at == size) return size;
  // The last word ends at end; the bytes of it already searched become 0xFF.
  const std::size_t last = size - 8;
  const unsigned searched_bits = 8 * static_cast<unsigned>(at - last);
  const std::uint64_t found =
      marks(load_word(text + last) | ((std::uint64_t{1} << searched_bits) - 1));
  return found == 0 ? size : last + static_cast<std::size_t>(std::countr_zero(found)) / 8;
}

void fill_stamp(const char* p, LogLine& line) {
  line.mark = p[0];
  line.stamp.day = two_digits(p + 2);
  line.stamp.month = month_of(p + 5);
  line.stamp.hour = two_digits(p + 9);
  line.stamp.minute = two_digits(p + 12);
  line.stamp.second = two_digits(p + 15);
}

void set_message(LogLine& line, const char* text, std::size_t length) {
  std::memcpy(line.message, text, length);
  line.message[length] = ' ';
  line.message[length + 1] = '\0';
}

}  // namespace

std::size_t message_length(const char* text, const char* end) {
  return first_marked(text, end, message_stops);
}

bool parse_common_line(std::string_view piece, LogLine& line) {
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

std::size_t parse_common_piece(std::string_view bytes, LogLine& line) {
  const char* p = bytes.data();
  const std::size_t limit = bytes.size() < kPieceMax ? bytes.size() : kPieceMax;
  // A line feed as the mark would end the piece right there.
  if (limit <= kMessageStart || p[0] == '\n' || !has_fixed_layout(p)) return 0;
  // The message is the text up to the first byte below 0x0E: the line's end
  // when that is CR LF or a bare LF; anything else is left to the tokenizer.
  const std::size_t at =
      kMessageStart + first_marked(p + kMessageStart, p + limit, bytes_below_0e);
  if (at == kMessageStart || at >= limit) return 0;
  std::size_t size = 0;
  std::size_t length = 0;
  if (p[at] == '\n') {
    size = at + 1;
    length = at + 1 - kMessageStart;  // a bare line feed stays in the message
  } else if (p[at] == '\r' && at + 1 < limit && p[at + 1] == '\n') {
    size = at + 2;
    length = at - kMessageStart;
  } else {
    return 0;
  }
  fill_stamp(p, line);
  set_message(line, p + kMessageStart, length);
  return size;
}
