// IoError: a failed step on a file, the one error value every I/O step of
// both programs returns upward; only a program's top level words and prints
// it.
#pragma once

#include <optional>
#include <string>

// kSyncFolder: the new file is in place, but the sync of its folder failed.
enum class IoOperation { kOpen, kRead, kWrite, kSyncFolder };

struct IoError {
  IoOperation operation = IoOperation::kOpen;
  std::string name;       // the file as the user named it
  int error_number = 0;   // errno of the failed call
};

// What an I/O step gives back: nothing, or the first error it met.
using IoResult = std::optional<IoError>;
