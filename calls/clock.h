// Clock arithmetic on the hour, minute and second of a Stamp, and the texts
// of clocks and of counts of seconds.
#pragma once

#include <cstdint>

#include "common/stamp.h"

// Room for the longest time text, "65535:65535:65535", and its terminator.
inline constexpr int kTimeTextSize = 18;

// The clock's hour, minute and second as seconds; at most 65535 * 3661,
// which 32 bits hold.
std::int32_t clock_seconds(const Stamp& clock);

// Adds amount onto total with carries from seconds into minutes and from
// minutes into hours, in unsigned 16 bits; month and day stay as they are.
void add_clock(Stamp& total, Stamp amount);

// Sets the hour, minute and second to 0; month and day stay as they are.
void clear_clock(Stamp& clock);

// Writes "%02d:%02d:%02d" of the clock into buffer and returns it.
char* format_clock(Stamp clock, char (&buffer)[kTimeTextSize]);

// Writes a number of seconds as hours, minutes and seconds into buffer, like
// format_clock, and returns it.
char* format_seconds(std::int32_t seconds, char (&buffer)[kTimeTextSize]);
