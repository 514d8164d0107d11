// pav: summarises the outbound call attempts of a Binkley log.
#include "app/command_line.h"

int main(int argc, char** argv) { return run_pav(argc, argv); }
