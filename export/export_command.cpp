// pav-export's run; see export_command.h.
#include "export/export_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/dat_input.h"
#include "export/export_options.h"
#include "export/output_target.h"
#include "export/repeat_check.h"

namespace {

// Text is handed to the output in pieces of about this size.
constexpr std::size_t kPieceSize = 64 * 1024;

struct FileId {
  dev_t device;
  ino_t inode;
};

// The regular file at the name (symlinks followed), or at the descriptor for "-".
std::optional<FileId> regular_file_at(const std::string& name, int standard_fd) {
  struct stat status {};
  const int got = name == "-" ? ::fstat(standard_fd, &status) : ::stat(name.c_str(), &status);
  if (got != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileId{status.st_dev, status.st_ino};
}

// The input that the output is, when the output is a regular file that is
// also one of the inputs; standard output sent to a file counts as well.
// Devices and pipes may be both: reading one does not harm writing the other.
const std::string* input_that_is_the_output(const ExportOptions& options) {
  const std::string output_name =
      OutputTarget::is_standard_output(options.output) ? "-" : options.output;
  const std::optional<FileId> output = regular_file_at(output_name, STDOUT_FILENO);
  if (!output) return nullptr;
  for (const std::string& input : options.inputs) {
    const std::optional<FileId> file = regular_file_at(input, STDIN_FILENO);
    if (file && file->device == output->device && file->inode == output->inode) return &input;
  }
  return nullptr;
}

// Reads the leading inputs that are regular files through once, checking
// every record, so that their faults are found before a byte is written.
// It stops at the first input it cannot read twice (standard input, a pipe,
// a device), which is checked as it is exported. False with error set.
bool check_ahead(const std::vector<std::string>& inputs, std::string& error) {
  for (const std::string& input : inputs) {
    if (input == "-") return true;
    struct stat status {};
    const bool missing = ::stat(input.c_str(), &status) != 0;
    if (!missing && !S_ISREG(status.st_mode)) return true;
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

// The records of the inputs but the last that are regular files, by their
// sizes: the records the check for repeats will remember.
std::size_t records_to_remember(const std::vector<std::string>& inputs) {
  std::size_t records = 0;
  for (std::size_t i = 0; i + 1 < inputs.size(); ++i) {
    struct stat status {};
    if (inputs[i] != "-" && ::stat(inputs[i].c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      records += static_cast<std::size_t>(status.st_size) / kCallRecordSize;
    }
  }
  return records;
}

// Formats every record of every input into the target, each record that
// repeats an earlier input left out and told of in warnings. False with
// error set.
bool export_records(const ExportOptions& options, OutputTarget& target,
                    std::vector<std::string>& warnings, std::string& error) {
  std::vector<std::string> names;
  for (const std::string& input : options.inputs) {
    names.push_back(input_display_name(input.c_str()));
  }
  RecordFormatter formatter(options.format, options.inputs, names);
  RepeatCheck repeats;
  repeats.reserve(records_to_remember(options.inputs));
  std::string text;
  formatter.begin(text);
  for (std::uint32_t input = 0; input < options.inputs.size(); ++input) {
    DatReader reader;
    if (!reader.open(options.inputs[input].c_str(), error)) return false;
    // The last input's records are only looked up: no later input can repeat them.
    const bool remember = input + 1 < options.inputs.size();
    std::vector<std::size_t> repeated(input, 0);
    std::size_t records = 0;
    CallRecord record;
    DatStep step;
    while ((step = reader.next(record, error)) == DatStep::kRecord) {
      ++records;
      if (const auto earlier = repeats.earlier_input(reader.record_bytes(), input, remember)) {
        ++repeated[*earlier];
        continue;
      }
      formatter.add(record, input, text);
      if (text.size() >= kPieceSize) {
        if (!target.write(text, error)) return false;
        text.clear();
      }
    }
    if (step == DatStep::kFault) return false;
    for (std::string& line : repeat_warnings(names[input], records, repeated, names)) {
      warnings.push_back(std::move(line));
    }
  }
  formatter.finish(text);
  return target.write(text, error) && target.commit(error);
}

// Checks the inputs ahead, then writes the export. A failed allocation
// unwinds through here, so the target's temporary file is removed.
int export_all(const ExportOptions& options) {
  std::string error;
  std::vector<std::string> warnings;
  OutputTarget target;
  const bool done = check_ahead(options.inputs, error) && target.open(options.output, error) &&
                    export_records(options, target, warnings, error);
  for (const std::string& warning : warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  if (done) return kExitDone;
  std::fprintf(stderr, "%s\n", error.c_str());
  return kExitBadInput;
}

}  // namespace

int run_export(int argc, char** argv) {
  try {
    const ParsedCommandLine parsed = parse_command_line(argc, argv);
    if (parsed.status) return *parsed.status;
    const ExportOptions& options = parsed.options;
    if (const std::string* input = input_that_is_the_output(options)) {
      const std::string output =
          OutputTarget::is_standard_output(options.output) ? "-" : options.output;
      std::fprintf(stderr, "pav-export: the output %s is the input %s\n", output.c_str(),
                   input->c_str());
      return kExitBadCommandLine;
    }
    return export_all(options);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "pav-export: out of memory\n");
    return kExitBadInput;
  }
}
