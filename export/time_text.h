// The export's text of a number of seconds: hours without bound, and a
// leading "-" for a negative count.
#pragma once

#include <cstdint>
#include <string>

// "%02d:%02d:%02d" of the hours, minutes and seconds of the magnitude, with
// "-" in front when seconds is negative: 0 is "00:00:00", 360000 is
// "100:00:00", -5 is "-00:00:05".
std::string time_text(std::int64_t seconds);
