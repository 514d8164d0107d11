// Text as the page writes it; see page_text.h.
#include "export/page_text.h"

#include "export/text_append.h"

// Turns counts, times and raw text into text for an HTML page. grouped puts a comma wherever a
// multiple of three digits is still to come, and counted, attempts_text and the day count of
// page_time_text build on it. html_escape passes its input through valid_utf8 first, then replaces
// single characters.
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

std::string html_escape(std::string_view text) {
  std::string escaped;
  for (char c : valid_utf8(text)) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string page_time_text(std::int64_t seconds) {
  constexpr std::uint64_t kDay = 24 * 3600;
  // Negated as unsigned, so that even the lowest std::int64_t has a magnitude.
  const std::uint64_t magnitude =
      seconds < 0 ? 0u - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
  if (magnitude < kDay) return time_text(seconds);
  const std::int64_t days = static_cast<std::int64_t>(magnitude / kDay);
  // Appended piece by piece: g++ 12 for s390x misjudges the length of a
  // literal put in front of a string, and warns.
  std::string text;
  if (seconds < 0) text += '-';
  // The days are positive here and the sign is already written, so -86400 reads "-1 day", where
  // counted(-1, "day") would give "-1 days".
  text += counted(days, "day");
  text += ' ';
  text += time_text(static_cast<std::int64_t>(magnitude % kDay));
  return text;
}
