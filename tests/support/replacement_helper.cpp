// A child for the Windows tests of ReplacedFile: opens the output that will
// replace the named target, writes to it, says "written" on standard output
// and then waits, with its temporary file open, to be ended from outside.
#include <windows.h>

#include <cstdio>

#include "common/replaced_file.h"

int main(int argc, char** argv) {
  ReplacedFile file;
  if (argc != 2 || file.open(argv[1]) != 0 || file.write("new bytes", 9) != 0) return 1;
  std::fputs("written\n", stdout);
  std::fflush(stdout);
  ::Sleep(INFINITE);
}
