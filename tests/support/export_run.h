// Running the pav-export binary in a folder, and the bytes of a record as
// pav.dat holds them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "calls/call_record.h"

struct ExportRun {
  int status;
  std::string out;
  std::string err;
};

// The text quoted for the shell, so that it stays one word.
std::string shell_quoted(const std::string& text);

// Runs pav-export in the folder with the arguments, standard input read from
// input; a run that hangs is ended after a minute.
ExportRun run_export(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                     const std::string& input = "/dev/null");

// The 30 bytes of the record in pav.dat.
std::string record_bytes(const CallRecord& record);
