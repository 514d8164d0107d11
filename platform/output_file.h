// OutputFile: the one way both programs write a whole output: a named file
// that replaces its target only when complete, or standard output. The open,
// every write and the end are checked.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/io_error.h"

// The first failure is kept and every later write is skipped. A named file
// that goes away without commit leaves its target as it was. Failures name
// the file as it was given, or "standard output".
class OutputFile {
 public:
  explicit OutputFile(FileSystem& files) : files_(files) {}

  // Opens the new file that will replace the named one; the failure of the
  // open (kOpen), after which the file takes nothing.
  IoResult open(const std::string& name);

  // Makes standard output the output, written as the bytes come.
  void open_standard_output();

  // Writes the bytes unless something has failed; a failure is kWrite.
  void write(std::string_view bytes);

  // Completes the file and puts it in place of its target, unless something
  // failed; the first failure, or nothing. When the folder cannot be synced
  // after, the new file is in place (in_place()) and the failure is
  // kSyncFolder. For standard output: what the system says of the bytes
  // written to it, once they have all been handed over.
  IoResult commit();

  // The first failure so far, or nothing.
  const IoResult& error() const { return error_; }

  // The new file has taken its target's place.
  bool in_place() const { return in_place_; }

 private:
  // Keeps the first failure, named by the file's name, and closes the file.
  void fail(IoResult failure);

  FileSystem& files_;
  std::string name_;
  std::unique_ptr<ReplacementFile> file_;  // nullptr for standard output, or after a failure
  bool standard_output_ = false;
  IoResult error_;
  bool in_place_ = false;
};
