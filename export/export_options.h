// The pav-export command line: its options, their checks and the usage text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/record_formatter.h"
#include "platform/file_system.h"

struct ExportOptions {
  ExportFormat format = ExportFormat::kCsv;
  std::string output;               // empty or "-" for standard output
  std::vector<std::string> inputs;  // in the order given; pav.dat when none
  std::string into;                 // the history to add the inputs to, or empty
  // As given, checked when the run begins: the date of the files added to
  // a history, and the span of dates read from one.
  std::optional<std::string> date, from, to;
  std::vector<std::string> nodelists;  // in the order given, the first one first
  std::vector<std::string> logs;       // with --into: the logs to read, in the order given
  bool quiet = false;                  // nothing printed on success
};

// What the command line asks for: a run with options, or an end right away
// with a status (help, version, a bad command line), its text printed.
struct ParsedCommandLine {
  std::optional<int> status;
  ExportOptions options;
};

inline constexpr int kExitDone = 0;
inline constexpr int kExitBadInput = 1;
inline constexpr int kExitBadCommandLine = 2;

// Reads the command line; files tells whether the output names a stream
// (a device, a pipe), which takes CSV unless a format is given.
ParsedCommandLine parse_command_line(int argc, char** argv, FileSystem& files);

// The format named by a --format value or a file extension, in any case.
std::optional<ExportFormat> format_named(std::string name);
