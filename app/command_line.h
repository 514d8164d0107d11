// The checks of pav's command line, which open the log once it is named.
#pragma once

#include "app/console.h"
#include "log/open_log.h"
#include "platform/file_system.h"

// Checks each argument in turn; the log's name follows its switch. Opens the
// log as soon as it is named, so an argument behind the name is checked with
// the log already open, and a failed first read of the log is told before
// it. Returns the exit status, or -1 when the command line passed and log is
// open.
int read_arguments(int argc, char** argv, FileSystem& files, Console& console, OpenedLog& log);
