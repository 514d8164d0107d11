// Where the export goes, as it is made: standard output, or a named file
// that replaces its target only when complete (ReplacedFile).
#pragma once

#include <string>
#include <string_view>

#include "common/replaced_file.h"

class OutputTarget {
 public:
  // Names standard output: no name, or "-".
  static bool is_standard_output(std::string_view name) { return name.empty() || name == "-"; }

  // Opens the target. False, with error set, when a named file cannot be
  // opened.
  bool open(const std::string& name, std::string& error);

  // Writes the bytes. False, with error set, when that fails.
  bool write(std::string_view bytes, std::string& error);

  // Ends the output: flushes standard output, or puts the finished file in
  // the place of its target. Without a call the target stays as it was.
  // False, with error set, also when the new file is in place but its
  // folder could not be synced after.
  bool commit(std::string& error);

 private:
  std::string failure(int error_number) const;

  std::string name_;  // empty for standard output
  ReplacedFile file_;
};
