// The local calendar on Windows, through the C runtime; see local_time.h.
#include "platform/local_time.h"

std::tm local_time(std::time_t time) {
  std::tm local{};
  localtime_s(&local, &time);
  return local;
}
