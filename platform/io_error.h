// IoError: a failed step on a file, the one error value every I/O step of
// both programs returns upward; only a program's top level words and prints
// it.
#pragma once

#include <optional>
#include <string>
#include <utility>

// kSyncFolder: the new file is in place, but the sync of its folder failed.
// kRemove: a file could not be removed.
enum class IoOperation { kOpen, kRead, kWrite, kSyncFolder, kRemove };

struct IoError {
  IoOperation operation = IoOperation::kOpen;
  std::string name;       // the file as the user named it
  int error_number = 0;   // errno of the failed call
};

// What an I/O step gives back: nothing, or the first error it met.
using IoResult = std::optional<IoError>;

// The system's own code for a failed call: errno on Linux, GetLastError's
// code on Windows.
using SystemErrorCode = unsigned long;

// The errno value an IoError carries for the system's code, as the C
// runtime's own file calls would set it: each side's one conversion
// (io_error_linux.cpp, io_error_windows.cpp).
int errno_of(SystemErrorCode code);

// The failed step, from the system's code, made once where the failure
// appears; the name is given by whoever knows the file by the user's name.
inline IoError system_io_error(IoOperation operation, SystemErrorCode code, std::string name = {}) {
  return IoError{operation, std::move(name), errno_of(code)};
}

// The result of a step whose failure is an errno value already (0 when it
// succeeded): how each side's own code hands its failures to the seam.
inline IoResult failed_step(IoOperation operation, int error_number) {
  if (error_number == 0) return std::nullopt;
  return IoError{operation, {}, error_number};
}
