// Appending numbers and times to a text without building texts in between:
// the CSV and JSON of a full pav.dat run to megabytes.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

// Appends the decimal digits of the number, with "-" when negative.
inline void append_number(std::string& text, std::int64_t number) {
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
  text.append(digits, end.ptr);
}

// Appends "zone:net/node".
void append_address(std::string& text, std::int16_t zone, std::int16_t net, std::int16_t node);

// Appends the time text of the seconds, as time_text gives it.
void append_time_text(std::string& text, std::int64_t seconds);
