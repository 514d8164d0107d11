// Stamp: the date and time of a log line, also used as a running clock.
#pragma once

#include <cstdint>

// Month index (into month_names), day of month, and a clock of hour, minute
// and second. As a clock only the hour, minute and second take part.
struct Stamp {
  std::uint8_t month;
  std::uint8_t day;
  std::uint16_t hour;
  std::uint16_t minute;
  std::uint16_t second;
};

// The period a log covers: the stamps of its first tagged line and of its
// last; both all zero when it has none.
struct Period {
  Stamp first;
  Stamp last;
};
