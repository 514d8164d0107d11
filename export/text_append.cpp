// Appending numbers and times; see text_append.h.
#include "export/text_append.h"

namespace {

// At least two digits, a leading zero below 10.
void append_two_digits(std::string& text, std::uint64_t number) {
  if (number < 10) text += '0';
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
  text.append(digits, end.ptr);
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
