// Writing every byte through a system's call that may write fewer: the one
// loop behind every write of the outputs and of standard output.
#pragma once

#include <cerrno>
#include <cstddef>

// Calls write_some(data, size) until every byte is written and returns 0, or
// the errno of the failure. write_some writes some of the bytes and returns
// how many, or a negative errno when it fails; an interrupted call is its
// own to retry. A call that writes nothing makes no progress, and never
// will: the device takes no more, ENOSPC.
template <typename WriteSome>
int write_all(WriteSome write_some, const char* data, std::size_t size) {
  while (size > 0) {
    const long long wrote = write_some(data, size);
    if (wrote < 0) return static_cast<int>(-wrote);
    if (wrote == 0) return ENOSPC;
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return 0;
}
