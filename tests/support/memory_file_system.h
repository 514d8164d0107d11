// MemoryFileSystem: a FileSystem whose files are byte strings in memory, for
// tests and fuzz targets: no system call, no sync, nothing left behind.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/file_system.h"

// Files are whole strings by name; a name that is not there cannot be
// opened for reading or removed (ENOENT). A file's modification time is
// the one set in modified, 0 when none is. Opening for reading copies the
// file as it is then; a replacement's bytes take the place of its target's on commit.
// Standard input is read as a stream, standard output gathered.
class MemoryFileSystem final : public FileSystem {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, std::int64_t> modified;  // seconds since 1970, by name
  std::string standard_input;
  std::string standard_output;

  Opened<InputFile> open_for_reading(const char* name) override;
  Opened<ReplacementFile> open_replacement(const char* name) override;
  std::optional<FileStatus> status(const char* name) override;
  IoResult remove(const char* name) override;
  IoResult link_new(const char* from, const char* to) override;
  // Standard output is gathered in a string, which is no regular file.
  std::optional<FileStatus> standard_output_status() override { return FileStatus{}; }
  bool standard_output_is_terminal() override { return false; }
  IoResult write_standard_output(const char* data, std::size_t size) override;
  IoResult finish_standard_output() override { return std::nullopt; }

  // True when a file of the name is there.
  bool has(const std::string& name) const { return files.count(name) != 0; }

 private:
  // Each name's identity (inode) once its status has been asked for.
  std::map<std::string, std::uint64_t> identities_;
};
