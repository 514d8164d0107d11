// LinuxFileSystem: the FileSystem of Linux, on file descriptors
// (pread at offsets, read in order, fstat, unlink), with ReplacedFile for the new
// files that replace their targets.
#pragma once

#include "platform/file_system.h"

class LinuxFileSystem final : public FileSystem {
 public:
  Opened<InputFile> open_for_reading(const char* name) override;
  Opened<ReplacementFile> open_replacement(const char* name) override;
  std::optional<FileStatus> status(const char* name) override;
  IoResult remove(const char* name) override;
  IoResult link_new(const char* from, const char* to) override;
  std::optional<FileStatus> standard_output_status() override;
  bool standard_output_is_terminal() override;
  IoResult write_standard_output(const char* data, std::size_t size) override;
  IoResult finish_standard_output() override;
};
