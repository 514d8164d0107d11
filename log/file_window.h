// FileWindow: a stretch of a regular file read as if it were the whole file,
// so that a log can be read on from where an earlier read ended, up to the
// last line end it then had.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/file_system.h"

class FileWindow final : public InputFile {
 public:
  // The bytes of file from offset begin up to offset end; file is a regular
  // file, and begin <= end.
  FileWindow(std::unique_ptr<InputFile> file, std::int64_t begin, std::int64_t end)
      : file_(std::move(file)), begin_(begin), end_(end) {}

  bool seekable() const override { return true; }
  std::int64_t size_at_open() const override { return end_ - begin_; }
  ReadResult read_at(std::int64_t offset, char* buffer, std::size_t size) const override;
  ReadResult read_next(char* buffer, std::size_t size) override;

 private:
  std::unique_ptr<InputFile> file_;
  std::int64_t begin_;
  std::int64_t end_;
  std::int64_t next_ = 0;  // of read_next, from begin_
};
