// The local calendar of the system's clock: a time as the local calendar
// gives it, and when a named file was last modified.
#pragma once

#include <ctime>
#include <optional>

// The local calendar's date and time of a moment, made safely for threads.
std::tm local_time(std::time_t time);

// When the file of that name was last modified, or nothing when the name
// cannot be asked about.
std::optional<std::time_t> modification_time(const char* name);
