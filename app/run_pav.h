// The program's entry: version, banner, usage, the command line and the run.
#pragma once

#include "app/console.h"
#include "platform/file_system.h"

// Runs the program on its arguments, on the files given, printing to the
// console, and returns the exit status.
int run_pav(int argc, char** argv, FileSystem& files, Console& console);
