// Counts as English words; see plural.h.
#include "export/plural.h"

// Writes counts as words: grouped puts a comma wherever a multiple of three digits is still to
// come, as in 12,345, and the other two add the noun to its result.
std::string grouped(std::int64_t count) {
  const std::string digits = std::to_string(count < 0 ? -count : count);
  std::string text = count < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string counted(std::int64_t count, const char* noun) {
  return grouped(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string attempts_text(std::int64_t count) { return counted(count, "attempt"); }
