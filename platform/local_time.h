// The local calendar of the system's clock: a time as the local calendar
// gives it.
#pragma once

#include <ctime>

// The local calendar's date and time of a moment, made safely for threads.
std::tm local_time(std::time_t time);
