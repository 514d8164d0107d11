// pav: summarises the outbound call attempts of a Binkley log.
#include "app/console.h"
#include "app/run_pav.h"
#include "common/posix_file_system.h"

int main(int argc, char** argv) {
  PosixFileSystem files;
  StandardOutputSink standard_output;
  Console console(standard_output);
  return run_pav(argc, argv, files, console);
}
