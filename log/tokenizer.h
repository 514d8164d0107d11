// Splitting a line into tokens, and reading numbers from them, with the rules
// of the C library's tokenizer and number conversion.
#pragma once

#include <cstdint>
#include <string_view>

// A set of delimiter bytes, tested by table lookup.
struct DelimiterSet {
  bool member[256];
};

// Builds the set of the bytes in the text.
constexpr DelimiterSet make_delimiters(std::string_view bytes) {
  DelimiterSet set{};
  for (char c : bytes) set.member[static_cast<unsigned char>(c)] = true;
  return set;
}

// Blank, colon, comma, carriage return, line feed: date, time and tag.
inline constexpr DelimiterSet kLineDelimiters = make_delimiters(" :,\r\n");
// Blank, colon, slash, carriage return, line feed: the node address.
inline constexpr DelimiterSet kAddressDelimiters = make_delimiters(" :/\r\n");
// Carriage return and tab: the message.
inline constexpr DelimiterSet kMessageDelimiters = make_delimiters("\r\t");

// The scan position in a text. The delimiter set may change between tokens.
struct Tokenizer {
  const char* position;
  const char* end;
};

// Skips delimiters and takes the token up to the next delimiter or the end of
// the text; the delimiter that ends it is consumed. False when none is left.
bool next_token(Tokenizer& scan, const DelimiterSet& delimiters, std::string_view& token);

// Reads a decimal number from the front of the text: white space skipped, one
// optional sign, digits up to the first non-digit, wrapping modulo 2^32.
// digits_seen tells whether any digit was read; no digits reads as 0.
std::uint32_t read_number(std::string_view text, std::size_t& used, bool& digits_seen);

// The number at the front of a token, 0 when it has no digits.
std::uint32_t token_number(std::string_view token);
