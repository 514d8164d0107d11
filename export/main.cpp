// pav-export: writes the records of pav.dat as CSV, JSON or a web page.
#include "export/export_command.h"
#include "platform/process.h"
#include "platform/system_file_system.h"

int main(int argc, char** argv) {
  const ProgramArguments arguments(argc, argv);
  SystemFileSystem files;
  return run_export(arguments.count(), arguments.values(), files);
}
