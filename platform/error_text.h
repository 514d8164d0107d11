// error_text: the words for an error number in the programs' error lines:
// the C runtime's own text, or where the runtime has none for a number it
// defines (Windows' runtime, for the POSIX numbers it adds), the POSIX text.
#pragma once

const char* error_text(int error_number);
