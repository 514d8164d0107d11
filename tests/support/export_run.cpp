// Running pav-export for the tests; see export_run.h.
#include "support/export_run.h"

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>

#include "calls/data_file.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

// Inside single quotes only a single quote is special, so each one closes the quoting, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

ExportRun run_export(const fs::path& folder, const std::vector<std::string>& arguments,
                     const std::string& input) {
  // The redirections apply after the cd, so .out and .err land in folder and a relative input is
  // looked up there.
  std::string command = "cd " + shell_quoted(folder.string()) + " && timeout 60 " +
                        shell_quoted(PAV_EXPORT_BINARY);
  for (const std::string& argument : arguments) command += " " + shell_quoted(argument);
  command += " < " + shell_quoted(input) + " > .out 2> .err";
  const int raw = std::system(command.c_str());
  // A shell that did not exit normally gives status -1; timeout itself reports an expired run as
  // 124.
  ExportRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(folder / ".out"),
                read_file(folder / ".err")};
  fs::remove(folder / ".out");
  fs::remove(folder / ".err");
  return run;
}

std::string record_bytes(const CallRecord& record) {
  std::uint8_t bytes[kCallRecordSize];
  encode_call_record(record, bytes);
  // The explicit length keeps zero bytes in the string.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}
