// The error texts on Linux: the C library has a text for every
// number it defines.
#include "platform/error_text.h"

#include <cstring>

const char* error_text(int error_number) { return std::strerror(error_number); }
