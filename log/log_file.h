// LogFile: the open log as a file descriptor, read either at given offsets
// (a regular file, which threads may read side by side) or in order (a pipe,
// a terminal, a directory).
#pragma once

#include <cstddef>
#include <memory>

#include "common/system_files.h"

// The most bytes one line read takes: a 256-byte buffer less its terminator.
inline constexpr std::size_t kPieceMax = 255;

// What one read gave: its bytes, and whether it met the end or failed.
struct ReadResult {
  std::size_t got = 0;     // bytes read, also before a failure
  bool at_end = false;     // the end of the file came before the buffer was full
  bool failed = false;     // a read failed; got counts the bytes before it
  int error_number = 0;    // errno of the failed read
};

// A read failure at a chosen byte, for tests: every read that would take the
// byte at offset fails with error_number. Offset -1 means no failure.
struct ReadFault {
  off_t offset = -1;
  int error_number = 0;
};

class LogFile {
 public:
  // Opens the named file for reading, standard input for "-"; nullptr with
  // errno set when it cannot be opened.
  static std::unique_ptr<LogFile> open(const char* name, ReadFault fault = {});

  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // True for a regular file, which read_at can read anywhere; false for a
  // stream, which only read_next can read.
  bool seekable() const { return seekable_; }

  // The size the file had when it was opened; 0 for a stream.
  off_t size_at_open() const { return size_at_open_; }

  // Fills the buffer from the offset on, as far as the file reaches.
  // Safe to call from several threads at once.
  ReadResult read_at(off_t offset, char* buffer, std::size_t size) const;

  // Fills the buffer with the next bytes of a stream, as far as it reaches.
  // One thread at a time.
  ReadResult read_next(char* buffer, std::size_t size);

 private:
  LogFile(int descriptor, bool seekable, off_t size, ReadFault fault);

  // The bytes of [offset, offset + size) that may be read before the fault.
  std::size_t before_fault(off_t offset, std::size_t size) const;

  int descriptor_;
  bool seekable_;
  off_t size_at_open_;
  off_t stream_offset_ = 0;  // bytes read_next has given so far
  ReadFault fault_;
};
