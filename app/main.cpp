// pav: summarises the outbound call attempts of a Binkley log.
#include "app/command_line.h"
#include "common/program_start.h"

int main(int argc, char** argv) {
  const ProgramArguments arguments(argc, argv);
  return run_pav(arguments.count(), arguments.values());
}
