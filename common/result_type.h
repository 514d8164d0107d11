// ResultType: the outcome of a call attempt, and the names of the outcomes.
#pragma once

#include <cstdint>

// Outcome code 0 to 7; it indexes result_names and the report's counters.
using ResultType = std::int16_t;

inline constexpr int kResultTypeCount = 8;
inline constexpr int kResultNameSize = 28;

// "*Unknown Result Type*", "Connect", "Busy", "No Answer", "No Carrier",
// "No Dialtone", "Incoming call", "Other node sending".
extern const char result_names[kResultTypeCount][kResultNameSize];
