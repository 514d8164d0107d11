// The one loop that repeats a system call a signal interrupted.
#pragma once

#include <cerrno>

// Calls call() until it does not fail with EINTR and returns what it gave:
// the call's own result, with errno set as the call left it.
template <typename Call>
auto retry_interrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}
