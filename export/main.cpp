// pav-export: writes the records of pav.dat as CSV, JSON or a web page.
#include "common/process.h"
#include "common/system_file_system.h"
#include "export/export_command.h"

int main(int argc, char** argv) {
  const ProgramArguments arguments(argc, argv);
  SystemFileSystem files;
  return run_export(arguments.count(), arguments.values(), files);
}
