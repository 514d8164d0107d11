// The reading threads of a run, from PAV_THREADS and the processor affinity.
#include "app/read_options.h"

#include <sched.h>

#include <cstdlib>

unsigned threads_asked_for(const char* value) {
  if (value == nullptr || *value == '\0') return 0;
  unsigned long threads = 0;
  for (const char* p = value; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return 0;
    threads = threads * 10 + static_cast<unsigned long>(*p - '0');
    // Far beyond any pool; the pool caps its size anyway.
    if (threads > 1'000'000) threads = 1'000'000;
  }
  return static_cast<unsigned>(threads);
}

unsigned usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

ReadOptions read_options_from_environment() {
  ReadOptions options;
  const unsigned asked = threads_asked_for(std::getenv("PAV_THREADS"));
  options.threads = asked > 0 ? asked : usable_processors();
  return options;
}
