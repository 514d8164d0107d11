// The local calendar on Windows, through the C runtime; see local_time.h.
#include "platform/local_time.h"

#include <sys/stat.h>

std::tm local_time(std::time_t time) {
  std::tm local{};
  localtime_s(&local, &time);
  return local;
}

std::optional<std::time_t> modification_time(const char* name) {
  struct stat status {};
  if (stat(name, &status) != 0) return std::nullopt;
  return status.st_mtime;
}
