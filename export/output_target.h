// Where the export goes, as it is made: standard output, or a named file
// that replaces its target only when complete, both written by the
// programs' one OutputFile; what is export's own is the wording of failures.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "export/export_error.h"
#include "platform/file_system.h"
#include "platform/output_file.h"

class OutputTarget {
 public:
  explicit OutputTarget(FileSystem& files) : out_(files) {}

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
  OutputFile out_;
};
