// Opening and reading a log as pav does; see told_log.h.
#include "support/told_log.h"

#include "app/run_sequence.h"
#include "platform/system_file_system.h"

OpenedLog ToldLog::open(const char* name, ReadOptions options, ReadFault fault) {
  SystemFileSystem system;
  FaultyFileSystem files(system, fault);
  OpenedLog log = open_log(files, name, options);
  if (log.error) console.file_error(*log.error);
  return log;
}

ExtractedCalls ToldLog::read(OpenedLog& log) { return read_calls(log, console); }
