// Where the export goes, as it is made: standard output, or a named file
// that replaces its target only when complete.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "export/export_error.h"
#include "platform/file_system.h"

class OutputTarget {
 public:
  explicit OutputTarget(FileSystem& files) : files_(files) {}

  // Names standard output: no name, or "-".
  static bool is_standard_output(std::string_view name) { return name.empty() || name == "-"; }

  // Opens the target; the error when a named file cannot be opened.
  std::optional<ExportError> open(const std::string& name);

  // Writes the bytes; the error when that fails.
  std::optional<ExportError> write(std::string_view bytes);

  // Ends the output: puts the finished file in the place of its target.
  // Without a call the target stays as it was. The error also when the new
  // file is in place but its folder could not be synced after.
  std::optional<ExportError> commit();

 private:
  ExportError failure(int error_number) const;

  FileSystem& files_;
  std::string name_;  // empty for standard output
  std::unique_ptr<ReplacementFile> file_;
};
