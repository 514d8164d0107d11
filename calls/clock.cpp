// Adding and clearing clocks.
#include "calls/clock.h"

#include <cstdint>

namespace {

std::uint16_t wrap16(unsigned value) { return static_cast<std::uint16_t>(value); }

}  // namespace

void add_clock(Stamp& total, Stamp amount) {
  total.second = wrap16(total.second + amount.second);
  total.minute = wrap16(total.minute + amount.minute);
  total.hour = wrap16(total.hour + amount.hour);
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
