// The local calendar on Linux; see local_time.h.
#include "platform/local_time.h"

#include <sys/stat.h>

std::tm local_time(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  return local;
}

std::optional<std::time_t> modification_time(const char* name) {
  struct stat status {};
  if (stat(name, &status) != 0) return std::nullopt;
  return status.st_mtime;
}
