// Splitting a well-formed tagged line at its fixed positions. The layout test
// and the search for the message's end look at eight bytes at a time: every
// tagged line of the log passes through here.
#include "log/common_line.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "common/month_names.h"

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

// The lowest byte of word that is a carriage return, a tab or a zero, or 8.
unsigned first_stop(std::uint64_t word) {
  const std::uint64_t stops = zero_bytes(word) | zero_bytes(word ^ ('\r' * kLanes)) |
                              zero_bytes(word ^ ('\t' * kLanes));
  return stops == 0 ? 8 : static_cast<unsigned>(std::countr_zero(stops)) / 8;
}

}  // namespace

std::size_t copy_message(const char* text, const char* end, char* out) {
  const char* const start = text;
  if (end - text < 8) {
    while (text < end && *text != '\r' && *text != '\t' && *text != '\0') *out++ = *text++;
    return static_cast<std::size_t>(text - start);
  }
  // Eight bytes at a time, each word copied whole. A word without a byte below
  // 0x0E holds no stop (0x0D, 0x09, 0x00); any other word is searched exactly.
  // Every stop marked by first_stop is real here: a wrong mark needs a real
  // stop below it.
  for (; end - text >= 8; text += 8, out += 8) {
    const std::uint64_t word = load_word(text);
    std::memcpy(out, text, 8);
    if (bytes_below_0e(word) == 0) continue;
    const unsigned stop = first_stop(word);
    if (stop < 8) return static_cast<std::size_t>(text - start) + stop;
  }
  if (text == end) return static_cast<std::size_t>(end - start);
  // The last word ends at end; its bytes already searched become 0xFF.
  const char* const last = end - 8;
  const unsigned searched = static_cast<unsigned>(text - last);
  std::memcpy(out - searched, last, 8);
  const std::uint64_t word =
      load_word(last) | ((std::uint64_t{1} << (8 * searched)) - 1);
  return static_cast<std::size_t>(last - start) + first_stop(word);
}

bool parse_common_line(std::string_view piece, LogLine& line) {
  const char* p = piece.data();
  if (piece.size() < kMessageStart || !has_fixed_layout(p)) return false;
  line.mark = p[0];
  line.stamp.day = two_digits(p + 2);
  line.stamp.month = month_of(p + 5);
  line.stamp.hour = two_digits(p + 9);
  line.stamp.minute = two_digits(p + 12);
  line.stamp.second = two_digits(p + 15);

  // As the message set has it: carriage returns and tabs before the message
  // are passed over, and a zero byte ends the text.
  const char* end = p + piece.size();
  const char* text = p + kMessageStart;
  while (text < end && (*text == '\r' || *text == '\t')) ++text;
  const std::size_t length = copy_message(text, end, line.message);
  line.message[length] = ' ';
  line.message[length + 1] = '\0';
  return true;
}
