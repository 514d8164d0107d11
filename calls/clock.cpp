// Adding, clearing and printing clocks.
#include "calls/clock.h"

#include "common/decimal.h"

namespace {

// Treats a Stamp as hours, minutes and seconds: sums carry upwards with each field cut to 16 bits,
// and both formatters end in format_clock, whose buffer fits three five-digit fields.
std::uint16_t wrap16(unsigned value) { return static_cast<std::uint16_t>(value); }

}  // namespace

std::int32_t clock_seconds(const Stamp& clock) {
  return std::int32_t{clock.hour} * 3600 + std::int32_t{clock.minute} * 60 +
         std::int32_t{clock.second};
}

void add_clock(Stamp& total, Stamp amount) {
  total.second = wrap16(total.second + amount.second);
  total.minute = wrap16(total.minute + amount.minute);
  total.hour = wrap16(total.hour + amount.hour);
  // Carries are taken before the remainders below, or they would be lost: 00:50:40 plus 00:20:30
  // gives 70 minutes and 70 seconds, then 71 minutes and 1 hour, and ends as 01:11:10.
  total.minute = wrap16(total.minute + total.second / 60u);
  total.hour = wrap16(total.hour + total.minute / 60u);
  total.second = wrap16(total.second % 60u);
  total.minute = wrap16(total.minute % 60u);
}

void clear_clock(Stamp& clock) {
  clock.hour = 0;
  clock.minute = 0;
  clock.second = 0;
}

char* format_clock(Stamp clock, char (&buffer)[kTimeTextSize]) {
  // "%02d:%02d:%02d"
  char* end = put_decimal(buffer, clock.hour, 2, true);
  *end++ = ':';
  end = put_decimal(end, clock.minute, 2, true);
  *end++ = ':';
  *put_decimal(end, clock.second, 2, true) = '\0';
  return buffer;
}

char* format_seconds(std::int32_t seconds, char (&buffer)[kTimeTextSize]) {
  Stamp clock{};
  // 3725 seconds become 01:02:05; the cast holds the hours to five digits, which the buffer allows
  // for.
  clock.hour = static_cast<std::uint16_t>(seconds / 3600);
  clock.minute = static_cast<std::uint16_t>(seconds / 60 % 60);
  clock.second = static_cast<std::uint16_t>(seconds % 60);
  return format_clock(clock, buffer);
}
