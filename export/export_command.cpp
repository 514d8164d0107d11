// pav-export's run; see export_command.h.
#include "export/export_command.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/system_files.h"
#include "export/dat_input.h"
#include "export/export_options.h"
#include "export/output_target.h"

namespace {

// Text is handed to the output in pieces of about this size.
constexpr std::size_t kPieceSize = 64 * 1024;

// The regular file at the name (symlinks followed), or at standard input for "-".
std::optional<FileStatus> regular_file_at(const std::string& name) {
  std::optional<FileStatus> status = file_status(name.c_str());
  if (!status || !status->regular) return std::nullopt;
  return status;
}

// True when the output names a regular file that is also one of the inputs.
// Devices and pipes may be both: reading one does not harm writing the other.
bool output_is_an_input(const ExportOptions& options) {
  if (OutputTarget::is_standard_output(options.output)) return false;
  const std::optional<FileStatus> output = regular_file_at(options.output);
  if (!output) return false;
  for (const std::string& input : options.inputs) {
    const std::optional<FileStatus> file = regular_file_at(input);
    if (file && file->device == output->device && file->inode == output->inode) return true;
  }
  return false;
}

// Reads the leading inputs that are regular files through once, checking
// every record, so that their faults are found before a byte is written.
// It stops at the first input it cannot read twice (standard input, a pipe,
// a device), which is checked as it is exported. False with error set.
bool check_ahead(const std::vector<std::string>& inputs, std::string& error) {
  for (const std::string& input : inputs) {
    if (input == "-") return true;
    const std::optional<FileStatus> status = file_status(input.c_str());
    const bool missing = !status;
    if (!missing && !status->regular) return true;
    // A name that cannot be opened says so here, before the output is opened.
    DatReader reader;
    if (!reader.open(input.c_str(), error)) return false;
    if (missing) return true;
    CallRecord record;
    DatStep step;
    while ((step = reader.next(record, error)) == DatStep::kRecord) {
    }
    if (step == DatStep::kFault) return false;
  }
  return true;
}

// Formats every record of every input into the target. False with error set.
bool export_records(const ExportOptions& options, OutputTarget& target, std::string& error) {
  std::vector<std::string> sources;
  for (const std::string& input : options.inputs) sources.push_back(input_display_name(input.c_str()));
  RecordFormatter formatter(options.format, std::move(sources));
  std::string text;
  formatter.begin(text);
  for (const std::string& input : options.inputs) {
    DatReader reader;
    if (!reader.open(input.c_str(), error)) return false;
    CallRecord record;
    DatStep step;
    while ((step = reader.next(record, error)) == DatStep::kRecord) {
      formatter.add(record, text);
      if (text.size() >= kPieceSize) {
        if (!target.write(text, error)) return false;
        text.clear();
      }
    }
    if (step == DatStep::kFault) return false;
  }
  formatter.finish(text);
  return target.write(text, error) && target.commit(error);
}

}  // namespace

int run_export(int argc, char** argv) {
  const ParsedCommandLine parsed = parse_command_line(argc, argv);
  if (parsed.status) return *parsed.status;
  const ExportOptions& options = parsed.options;
  if (output_is_an_input(options)) {
    std::fprintf(stderr, "pav-export: the output %s is the input\n", options.output.c_str());
    return kExitBadCommandLine;
  }
  std::string error;
  OutputTarget target;
  if (check_ahead(options.inputs, error) && target.open(options.output, error) &&
      export_records(options, target, error)) {
    return kExitDone;
  }
  std::fprintf(stderr, "%s\n", error.c_str());
  return kExitBadInput;
}
