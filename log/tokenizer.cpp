// Tokens and numbers; see tokenizer.h.
#include "log/tokenizer.h"

namespace {

bool is_delimiter(const DelimiterSet& set, char c) {
  // A plain char may be signed; without the cast a byte from 0x80 up could index before the table.
  return set.member[static_cast<unsigned char>(c)];
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

bool next_token(Tokenizer& scan, const DelimiterSet& delimiters, std::string_view& token) {
  const char* p = scan.position;
  while (p < scan.end && is_delimiter(delimiters, *p)) ++p;
  if (p == scan.end) {
    scan.position = p;
    return false;
  }
  const char* start = p;
  while (p < scan.end && !is_delimiter(delimiters, *p)) ++p;
  token = std::string_view(start, static_cast<std::size_t>(p - start));
  // Steps over the one delimiter that ended the token, so a later call with another set never
  // meets it; at the end of the text there is none to step over.
  scan.position = p < scan.end ? p + 1 : p;
  return true;
}

std::uint32_t read_number(std::string_view text, std::size_t& used, bool& digits_seen) {
  std::size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::uint32_t value = 0;
  const std::size_t first_digit = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // Unsigned arithmetic wraps: 4294967297 reads as 1.
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    ++i;
  }
  digits_seen = i > first_digit;
  // Counts white space and sign even when no digit follows: " -x" gives 2.
  used = i;
  // Negated modulo 2^32: "-1" gives 4294967295.
  return negative ? 0u - value : value;
}

std::uint32_t token_number(std::string_view token) {
  std::size_t used = 0;
  bool digits_seen = false;
  return read_number(token, used, digits_seen);
}
