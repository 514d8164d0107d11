// A program's arguments and processors on Linux, which give the
// arguments as bytes already: they are passed on as they came; see
// process.h.
#include "platform/process.h"

#include <sched.h>
#include <unistd.h>

struct ProgramArguments::Storage {};

ProgramArguments::ProgramArguments(int argc, char** argv) : count_(argc), values_(argv) {}

ProgramArguments::~ProgramArguments() = default;

unsigned usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

std::size_t least_thread_stack() {
  const long least = ::sysconf(_SC_THREAD_STACK_MIN);
  return least > 0 ? static_cast<std::size_t>(least) : 0;
}
