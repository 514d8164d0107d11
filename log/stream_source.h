// StreamSource: bytes that can only be read in order, such as a pipe or a
// log decompressed as it is read.
#pragma once

#include <cstddef>

#include "platform/file_system.h"


class StreamSource {
 public:
  virtual ~StreamSource() = default;

  // Fills the buffer with the next bytes, as far as they reach: got < size
  // only at the end or after a failure. One thread at a time.
  virtual ReadResult read_next(char* buffer, std::size_t size) = 0;
};
