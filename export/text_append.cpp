// The texts every format shares; see text_append.h.
#include "export/text_append.h"

#include <cstddef>

namespace {

// At least two digits, a leading zero below 10.
void append_two_digits(std::string& text, std::uint64_t number) {
  if (number < 10) text += '0';
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
  text.append(digits, end.ptr);
}


constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the well-formed sequence at the start of text, or of its
// maximal ill-formed prefix as a negative number (at least one byte).
int sequence_length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  int length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    if (at >= text.size()) return -i;
    const unsigned char next = byte(at);
    const bool fits = i == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
    if (!fits) return -i;
  }
  return length;
}

}  // namespace

void append_address(std::string& text, std::int16_t zone, std::int16_t net, std::int16_t node) {
  append_number(text, zone);
  text += ':';
  append_number(text, net);
  text += '/';
  append_number(text, node);
}

void append_time_text(std::string& text, std::int64_t seconds) {
  const bool negative = seconds < 0;
  // The magnitude in unsigned arithmetic, so the most negative count has one.
  const std::uint64_t magnitude =
      negative ? 0u - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
  if (negative) text += '-';
  append_two_digits(text, magnitude / 3600);
  text += ':';
  append_two_digits(text, magnitude / 60 % 60);
  text += ':';
  append_two_digits(text, magnitude % 60);
}

std::string time_text(std::int64_t seconds) {
  std::string text;
  append_time_text(text, seconds);
  return text;
}

std::string valid_utf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  while (!text.empty()) {
    const int length = sequence_length(text);
    if (length > 0) {
      valid.append(text.substr(0, static_cast<std::size_t>(length)));
      text.remove_prefix(static_cast<std::size_t>(length));
    } else {
      valid += kReplacement;
      text.remove_prefix(static_cast<std::size_t>(-length));
    }
  }
  return valid;
}
