// pav-export: writes the records of pav.dat as CSV, JSON or a web page.
#include "common/program_start.h"
#include "export/export_command.h"

int main(int argc, char** argv) {
  const ProgramArguments arguments(argc, argv);
  return run_export(arguments.count(), arguments.values());
}
