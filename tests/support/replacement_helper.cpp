// A child for the Windows tests of the file system: opens the new file that
// will replace the named target, writes to it, says "written" on standard
// output and then waits, with its temporary file open, to be ended from
// outside.
#include <windows.h>

#include <cstdio>

#include "common/windows_file_system.h"

int main(int argc, char** argv) {
  WindowsFileSystem files;
  if (argc != 2) return 1;
  Opened<ReplacementFile> opened = files.open_replacement(argv[1]);
  if (opened.file == nullptr || opened.file->write("new bytes", 9) != 0) return 1;
  std::fputs("written\n", stdout);
  std::fflush(stdout);
  ::Sleep(INFINITE);
}
