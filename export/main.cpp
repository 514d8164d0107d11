// pav-export: writes the records of pav.dat as CSV, JSON or a web page.
#include "common/posix_file_system.h"
#include "export/export_command.h"

int main(int argc, char** argv) {
  PosixFileSystem files;
  return run_export(argc, argv, files);
}
