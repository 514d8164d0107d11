// WindowsFileSystem: the FileSystem of Windows, on Windows handles (ReadFile
// with an OVERLAPPED offset at offsets, in order for a pipe), with new files
// that the system deletes if the program ends before they take the place of
// their targets.
#pragma once

#include "platform/file_system.h"

class WindowsFileSystem final : public FileSystem {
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
