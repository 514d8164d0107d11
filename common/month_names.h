// The month abbreviations, with "???" for any month the log does not name.
#pragma once

inline constexpr int kMonthNameCount = 13;
inline constexpr int kUnknownMonth = 12;
// Three letters and the terminator.
inline constexpr int kMonthNameSize = 4;

// "Jan" to "Dec" at 0 to 11, "???" at 12.
extern const char month_names[kMonthNameCount][kMonthNameSize];
