// pav-export: the export of one or more pav.dat files, and its exit status
// (0 done, 1 bad input or output, 2 bad command line).
#pragma once

#include "export/record_formatter.h"
#include "platform/file_system.h"

// Runs pav-export on its arguments, on the files given, and returns the exit
// status.
int run_export(int argc, char** argv, FileSystem& files);
