// LogFile: the open log as a file descriptor, read either at given offsets
// (a regular file, which threads may read side by side) or in order (a pipe,
// a terminal, a directory).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>

#include "log/stream_source.h"

// Offsets into a log can pass 2 GiB.
static_assert(sizeof(off_t) >= 8, "off_t must be 64 bits: build with _FILE_OFFSET_BITS=64");

// The most bytes one line read takes: a 256-byte buffer less its terminator.
inline constexpr std::size_t kPieceMax = 255;

// A read failure at a chosen byte, for tests: every read that would take the
// byte at offset fails with error_number. Offset -1 means no failure.
struct ReadFault {
  off_t offset = -1;
  int error_number = 0;
};

class LogFile final : public StreamSource {
 public:
  // Opens the named file for reading, standard input for "-"; nullptr with
  // errno set when it cannot be opened.
  static std::unique_ptr<LogFile> open(const char* name, ReadFault fault = {});

  ~LogFile() override;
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
  ReadResult read_next(char* buffer, std::size_t size) override;

  // The file's first bytes, up to size (at most kFrontMax), without taking
  // them: read_next gives them again, and then what their read met (the
  // end or a failure). For a stream, only before the first read_next.
  ReadResult peek_front(char* buffer, std::size_t size);
  static constexpr std::size_t kFrontMax = 8;

 private:
  LogFile(int descriptor, bool seekable, off_t size, ReadFault fault);

  // The next bytes read from the stream itself.
  ReadResult read_stream(char* buffer, std::size_t size);

  // The bytes of [offset, offset + size) that may be read before the fault.
  std::size_t before_fault(off_t offset, std::size_t size) const;

  int descriptor_;
  bool seekable_;
  off_t size_at_open_;
  off_t stream_offset_ = 0;  // bytes read_next has given so far
  // A stream's first bytes, read by peek_front, still to be given, and what
  // their read met.
  char front_[kFrontMax] = {};
  std::size_t front_begin_ = 0;
  std::size_t front_size_ = 0;
  ReadResult front_read_;
  bool front_pending_ = false;
  ReadFault fault_;
};
