// Opening and reading a log as pav does, with what it tells the console
// gathered as text.
#pragma once

#include <string>

#include "app/console.h"
#include "attempts/extraction.h"
#include "log/open_log.h"
#include "support/faulty_file_system.h"

struct ToldLog {
  StringSink sink;
  Console console{sink};

  // Opens the real file as pav opens it, telling its error; its reads fail
  // as fault says.
  OpenedLog open(const char* name, ReadOptions options = {}, ReadFault fault = {});

  // Reads the rest of the log as pav does, telling what pav tells of it.
  ExtractedCalls read(OpenedLog& log);

  const std::string& text() const { return sink.text(); }
};
