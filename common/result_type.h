// ResultType: the outcome of a call attempt, and the names of the outcomes.
#pragma once

#include <cstdint>

// The outcome of a call attempt, code 0 to 7; it indexes result_names and the
// report's counters. The codes are 16-bit numbers: a record read back from a
// data file may hold any other one.
enum ResultType : std::int16_t {
  kUnknownResult,
  kConnect,
  kBusy,
  kNoAnswer,
  kNoCarrier,
  kNoDialtone,
  kIncomingCall,
  kOtherNodeSending,
};

inline constexpr int kResultTypeCount = 8;
inline constexpr int kResultNameSize = 28;

// "*Unknown Result Type*", "Connect", "Busy", "No Answer", "No Carrier",
// "No Dialtone", "Incoming call", "Other node sending".
extern const char result_names[kResultTypeCount][kResultNameSize];
