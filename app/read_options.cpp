// The reading threads of a run, from PAV_THREADS and the processor affinity.
#include "app/read_options.h"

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

ReadOptions read_options_from_environment() {
  ReadOptions options;
  const unsigned asked = threads_asked_for(std::getenv("PAV_THREADS"));
  options.threads = asked > 0 ? asked : usable_processors();
  return options;
}
