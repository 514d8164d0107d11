// FaultyFileSystem: a FileSystem that wraps another and makes the files it
// opens for reading fail at a chosen byte, the way a failing device would;
// everything else is the wrapped file system's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/file_system.h"

// A read failure at a chosen byte: every read that would take the byte at
// offset fails with error_number after the bytes before it (with once, only
// the first such read of each file, as a passing fault of the device would).
// Offset -1 means no failure.
struct ReadFault {
  std::int64_t offset = -1;
  int error_number = 0;
  bool once = false;
};

// The file, failing as fault says.
std::unique_ptr<InputFile> with_fault(std::unique_ptr<InputFile> file, ReadFault fault);

class FaultyFileSystem final : public FileSystem {
 public:
  FaultyFileSystem(FileSystem& files, ReadFault fault) : files_(files), fault_(fault) {}

  Opened<InputFile> open_for_reading(const char* name) override;
  Opened<ReplacementFile> open_replacement(const char* name) override {
    return files_.open_replacement(name);
  }
  std::optional<FileStatus> status(const char* name) override { return files_.status(name); }
  IoResult remove(const char* name) override { return files_.remove(name); }
  IoResult link_new(const char* from, const char* to) override {
    return files_.link_new(from, to);
  }
  std::optional<FileStatus> standard_output_status() override {
    return files_.standard_output_status();
  }
  IoResult write_standard_output(const char* data, std::size_t size) override {
    return files_.write_standard_output(data, size);
  }
  bool standard_output_is_terminal() override { return files_.standard_output_is_terminal(); }
  IoResult finish_standard_output() override { return files_.finish_standard_output(); }

 private:
  FileSystem& files_;
  ReadFault fault_;
};
