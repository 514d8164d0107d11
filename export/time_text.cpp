// The export's time texts; see time_text.h.
#include "export/time_text.h"

#include <cstdio>

std::string time_text(std::int64_t seconds) {
  const bool negative = seconds < 0;
  // The magnitude in unsigned arithmetic, so the most negative count has one.
  const std::uint64_t magnitude =
      negative ? 0u - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%s%02llu:%02llu:%02llu", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / 3600),
                static_cast<unsigned long long>(magnitude / 60 % 60),
                static_cast<unsigned long long>(magnitude % 60));
  return text;
}
