// The program's entry: banner, usage and the checks of the command line.
#pragma once

// Runs the program on its arguments and returns the exit status.
int run_pav(int argc, char** argv);

// Prints the usage text.
void print_usage();
