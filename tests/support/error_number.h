// The errno value a step's result carries, 0 for success: what a test
// compares a step's outcome with.
#pragma once

#include "platform/io_error.h"

inline int error_number_of(const IoResult& result) {
  return result ? result->error_number : 0;
}
