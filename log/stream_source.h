// StreamSource: bytes that can only be read in order, such as a pipe or a
// log decompressed as it is read.
#pragma once

#include <cstddef>

// What one read gave: its bytes, and whether it met the end or failed.
struct ReadResult {
  std::size_t got = 0;     // bytes read, also before a failure
  bool at_end = false;     // the end of the file came before the buffer was full
  bool failed = false;     // a read failed; got counts the bytes before it
  int error_number = 0;    // errno of the failed read
};

class StreamSource {
 public:
  virtual ~StreamSource() = default;

  // Fills the buffer with the next bytes, as far as they reach: got < size
  // only at the end or after a failure. One thread at a time.
  virtual ReadResult read_next(char* buffer, std::size_t size) = 0;
};
