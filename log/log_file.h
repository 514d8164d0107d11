// LogFile: the open log, read either at given offsets (a regular file, which
// threads may read side by side) or in order (a pipe, a terminal, a
// directory), through the file system's InputFile, known by the name the
// user gave it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "log/stream_source.h"
#include "platform/file_system.h"

// The most bytes one line read takes: a 256-byte buffer less its terminator.
inline constexpr std::size_t kPieceMax = 255;

class LogFile final : public StreamSource {
 public:
  LogFile(std::unique_ptr<InputFile> file, std::string name)
      : file_(std::move(file)), name_(std::move(name)) {}

  // Opens the named file for reading, standard input for "-"; nullptr with
  // error set (the failed open, named) when it cannot be opened.
  static std::unique_ptr<LogFile> open(FileSystem& files, const char* name, IoResult& error);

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

  // The log as the user named it.
  const std::string& name() const { return name_; }

 private:
  std::unique_ptr<InputFile> file_;
  std::string name_;  // as the user gave it
  // A stream's first bytes, read by peek_front, still to be given, and what
  // their read met.
  char front_[kFrontMax] = {};
  std::size_t front_begin_ = 0;
  std::size_t front_size_ = 0;
  ReadResult front_read_;
  bool front_pending_ = false;
};
