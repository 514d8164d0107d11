// pav-export's run; see export_command.h.
#include "export/export_command.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/dat_input.h"
#include "export/export_options.h"
#include "export/output_target.h"

namespace {

// Text is handed to the output in pieces of about this size.
constexpr std::size_t kPieceSize = 64 * 1024;

// The regular file at the name (symlinks followed), or at standard input for "-".
std::optional<FileStatus> regular_file_at(FileSystem& files, const std::string& name) {
  std::optional<FileStatus> status = files.status(name.c_str());
  if (!status || !status->regular) return std::nullopt;
  return status;
}

// True when the output names a regular file that is also one of the inputs.
// Devices and pipes may be both: reading one does not harm writing the other.
bool output_is_an_input(FileSystem& files, const ExportOptions& options) {
  if (OutputTarget::is_standard_output(options.output)) return false;
  const std::optional<FileStatus> output = regular_file_at(files, options.output);
  if (!output) return false;
  for (const std::string& input : options.inputs) {
    const std::optional<FileStatus> file = regular_file_at(files, input);
    if (file && file->device == output->device && file->inode == output->inode) return true;
  }
  return false;
}

// Reads the leading inputs that are regular files through once, checking
// every record, so that their faults are found before a byte is written.
// It stops at the first input it cannot read twice (standard input, a pipe,
// a device), which is checked as it is exported.
std::optional<ExportError> check_ahead(FileSystem& files, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    if (input == "-") return std::nullopt;
    const std::optional<FileStatus> status = files.status(input.c_str());
    const bool missing = !status;
    if (!missing && !status->regular) return std::nullopt;
    // A name that cannot be opened says so here, before the output is opened.
    DatReader reader;
    if (std::optional<ExportError> error = reader.open(files, input.c_str())) return error;
    if (missing) return std::nullopt;
    CallRecord record;
    DatStep step;
    while ((step = reader.next(record)) == DatStep::kRecord) {
    }
    if (step == DatStep::kFault) return reader.error();
  }
  return std::nullopt;
}

// Formats every record of every input into the target.
std::optional<ExportError> export_records(FileSystem& files, const ExportOptions& options,
                                          OutputTarget& target) {
  std::vector<std::string> sources;
  for (const std::string& input : options.inputs) sources.push_back(input_display_name(input.c_str()));
  RecordFormatter formatter(options.format, std::move(sources));
  std::string text;
  formatter.begin(text);
  for (const std::string& input : options.inputs) {
    DatReader reader;
    if (std::optional<ExportError> error = reader.open(files, input.c_str())) return error;
    CallRecord record;
    DatStep step;
    while ((step = reader.next(record)) == DatStep::kRecord) {
      formatter.add(record, text);
      if (text.size() >= kPieceSize) {
        if (std::optional<ExportError> error = target.write(text)) return error;
        text.clear();
      }
    }
    if (step == DatStep::kFault) return reader.error();
  }
  formatter.finish(text);
  if (std::optional<ExportError> error = target.write(text)) return error;
  return target.commit();
}

// The run once the command line is read: the checks, then the export.
std::optional<ExportError> export_all(FileSystem& files, const ExportOptions& options) {
  if (std::optional<ExportError> error = check_ahead(files, options.inputs)) return error;
  OutputTarget target(files);
  if (std::optional<ExportError> error = target.open(options.output)) return error;
  return export_records(files, options, target);
}

}  // namespace

int run_export(int argc, char** argv, FileSystem& files) {
  const ParsedCommandLine parsed = parse_command_line(argc, argv);
  if (parsed.status) return *parsed.status;
  const ExportOptions& options = parsed.options;
  if (output_is_an_input(files, options)) {
    std::fprintf(stderr, "pav-export: the output %s is the input\n", options.output.c_str());
    return kExitBadCommandLine;
  }
  const std::optional<ExportError> error = export_all(files, options);
  if (!error) return kExitDone;
  std::fprintf(stderr, "%s\n", error_line(*error).c_str());
  return kExitBadInput;
}
