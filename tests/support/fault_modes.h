// The faults of a table run twice: with unnamed temporary files, as this
// machine's file system makes them, and with named ones, as on a file system
// without unnamed files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "support/child_run.h"

// The options with the fault library loaded and unnamed files refused.
inline ChildOptions with_named_files(ChildOptions options) {
  if (options.env.empty()) options.env = fault_env("none:0");
  options.env.push_back("PAV_FAULT_NAMED=1");
  return options;
}

// A fault of the table (a struct with a name and options) and its mode.
template <typename Fault>
struct FaultInMode {
  Fault fault;
  bool named;
  ChildOptions options() const { return named ? with_named_files(fault.options) : fault.options; }
};

template <typename Fault>
void PrintTo(const FaultInMode<Fault>& c, std::ostream* os) {
  *os << c.fault.name << (c.named ? "Named" : "");
}

// Each fault unnamed, then named; the faults of linking, which only an
// unnamed file goes through, unnamed alone.
template <typename Fault>
std::vector<FaultInMode<Fault>> in_both_modes(const std::vector<Fault>& faults) {
  std::vector<FaultInMode<Fault>> cases;
  for (bool named : {false, true}) {
    for (const Fault& fault : faults) {
      if (named && std::string(fault.name).find("Link") != std::string::npos) continue;
      cases.push_back({fault, named});
    }
  }
  return cases;
}
