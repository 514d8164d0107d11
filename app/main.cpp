// pav: summarises the outbound call attempts of a Binkley log.
#include "app/console.h"
#include "app/run_pav.h"
#include "platform/process.h"
#include "platform/system_file_system.h"

int main(int argc, char** argv) {
  const ProgramArguments arguments(argc, argv);
  SystemFileSystem files;
  StandardOutputSink standard_output(files);
  Console console(standard_output);
  return run_pav(arguments.count(), arguments.values(), files, console);
}
