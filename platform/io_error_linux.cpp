// The errors of Linux as errno values: the system's code is errno itself.
#include "platform/io_error.h"

int errno_of(SystemErrorCode code) { return static_cast<int>(code); }
