// ResultType: the outcome of a call attempt, and the one table of what each
// outcome is: its code, its name, and the log message that gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

// The outcome of a call attempt, code 0 to 7; it indexes kOutcomes and the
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

// One outcome: its name, as the report and the export write it, and the
// beginning of the log message that gives it (none for the unknown outcome,
// which no message names).
struct Outcome {
  ResultType code;
  const char* name;
  std::string_view message;
  bool any_case;  // the message matches with ASCII letters in either case
};

// Every outcome, in code order. A new outcome is one line here, behind the
// last; every table sized by kResultTypeCount then fails to compile until it
// has its entry too.
inline constexpr Outcome kOutcomes[] = {
    {kUnknownResult, "*Unknown Result Type*", "", false},
    {kConnect, "Connect", "Connect", true},
    {kBusy, "Busy", "Busy", true},
    {kNoAnswer, "No Answer", "No Answer", true},
    {kNoCarrier, "No Carrier", "No Carrier", true},
    {kNoDialtone, "No Dialtone", "No Dialtone", true},
    {kIncomingCall, "Incoming call", "Incoming call", true},
    {kOtherNodeSending, "Other node sending", "Other node sending", true},
};

inline constexpr int kResultTypeCount = static_cast<int>(std::size(kOutcomes));

// The report's cells hold a name in 28 bytes, its terminator included.
inline constexpr std::size_t kResultNameSize = 28;

namespace result_type_detail {

constexpr bool outcomes_in_code_order() {
  for (int i = 0; i < kResultTypeCount; ++i) {
    if (kOutcomes[i].code != i) return false;
    if (std::string_view(kOutcomes[i].name).size() >= kResultNameSize) return false;
  }
  return true;
}

}  // namespace result_type_detail

static_assert(result_type_detail::outcomes_in_code_order(),
              "kOutcomes holds each code at its own index, with a name that fits the report");

// The outcome's name; the code must be 0 to kResultTypeCount - 1.
constexpr const char* result_name(int code) { return kOutcomes[code].name; }
