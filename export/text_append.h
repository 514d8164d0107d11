// The export's texts that every format shares: numbers, addresses and times
// appended to a text without building texts in between (the CSV and JSON of
// a full pav.dat run to megabytes), and text made valid UTF-8.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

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

// "%02d:%02d:%02d" of the hours, minutes and seconds of the magnitude, with
// "-" in front when seconds is negative: 0 is "00:00:00", 360000 is
// "100:00:00", -5 is "-00:00:05". Hours have no bound.
std::string time_text(std::int64_t seconds);

// The text with each maximal ill-formed byte sequence replaced by U+FFFD,
// as Unicode recommends; valid UTF-8 comes back unchanged. File names may
// hold any bytes.
std::string valid_utf8(std::string_view text);
