// LogFile: the open log, read either at given offsets (a regular file, which
// threads may read side by side) or in order (a pipe, a terminal, a
// directory), through the file system's InputFile; tests may make it fail at
// a chosen byte.
#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <memory>

#include "log/stream_source.h"
#include "platform/file_system.h"

// The most bytes one line read takes: a 256-byte buffer less its terminator.
inline constexpr std::size_t kPieceMax = 255;

// A read failure at a chosen byte, for tests: every read that would take the
// byte at offset fails with error_number (with once, only the first such
// read, as a passing fault of the device would). Offset -1 means no failure.
struct ReadFault {
  std::int64_t offset = -1;
  int error_number = 0;
  bool once = false;
};

class LogFile final : public StreamSource {
 public:
  explicit LogFile(std::unique_ptr<InputFile> file, ReadFault fault = {})
      : file_(std::move(file)), fault_(fault) {}

  // Opens the named file for reading, standard input for "-"; nullptr with
  // error_number set when it cannot be opened.
  static std::unique_ptr<LogFile> open(FileSystem& files, const char* name, int& error_number,
                                       ReadFault fault = {});

  // True for a regular file, which read_at can read anywhere; false for a
  // stream, which only read_next can read.
  bool seekable() const { return file_->seekable(); }

  // The size the file had when it was opened; 0 for a stream.
  std::int64_t size_at_open() const { return file_->size_at_open(); }

  // Fills the buffer from the offset on, as far as the file reaches.
  // Safe to call from several threads at once.
  ReadResult read_at(std::int64_t offset, char* buffer, std::size_t size) const;

  // Fills the buffer with the next bytes of a stream, as far as it reaches.
  // One thread at a time.
  ReadResult read_next(char* buffer, std::size_t size) override;

  // The file's first bytes, up to size (at most kFrontMax), without taking
  // them: read_next gives them again, and then what their read met (the
  // end or a failure). For a stream, only before the first read_next.
  ReadResult peek_front(char* buffer, std::size_t size);
  static constexpr std::size_t kFrontMax = 8;

 private:
  // The next bytes read from the stream itself.
  ReadResult read_stream(char* buffer, std::size_t size);

  // The bytes of [offset, offset + size) that may be read before the fault.
  std::size_t before_fault(std::int64_t offset, std::size_t size) const;

  std::unique_ptr<InputFile> file_;
  ReadFault fault_;
  mutable std::atomic<bool> fault_spent_{false};  // a fault that fails once has failed
  std::int64_t stream_offset_ = 0;  // bytes read_next has given so far
  // A stream's first bytes, read by peek_front, still to be given, and what
  // their read met.
  char front_[kFrontMax] = {};
  std::size_t front_begin_ = 0;
  std::size_t front_size_ = 0;
  ReadResult front_read_;
  bool front_pending_ = false;
};
