// pav-export's run; see export_command.h.
#include "export/export_command.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/dat_input.h"
#include "export/export_options.h"
#include "export/file_dates.h"
#include "export/history.h"
#include "export/history_key.h"
#include "export/node_names.h"
#include "export/output_target.h"
#include "export/repeat_check.h"

namespace {

// Text is handed to the output in pieces of about this size.
constexpr std::size_t kPieceSize = 64 * 1024;

// The regular file at the name (symlinks followed), or at standard input for "-".
std::optional<FileStatus> regular_file_at(FileSystem& files, const std::string& name) {
  std::optional<FileStatus> status = files.status(name.c_str());
  if (!status || !status->regular) return std::nullopt;
  return status;
}

// The input that the output is, when the output is a regular file that is
// also one of the inputs; standard output sent to a file counts as well.
// Devices and pipes may be both: reading one does not harm writing the other.
const std::string* input_that_is_the_output(FileSystem& files, const ExportOptions& options) {
  std::optional<FileStatus> output = OutputTarget::is_standard_output(options.output)
                                         ? files.standard_output_status()
                                         : files.status(options.output.c_str());
  if (!output || !output->regular) return nullptr;
  for (const std::vector<std::string>* names : {&options.inputs, &options.nodelists}) {
    for (const std::string& input : *names) {
      const std::optional<FileStatus> file = regular_file_at(files, input);
      if (file && file->device == output->device && file->inode == output->inode) return &input;
    }
  }
  return nullptr;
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

// The records of the inputs but the last that are regular files, by their
// sizes: the records the check for repeats will remember.
std::size_t records_to_remember(FileSystem& files, const std::vector<std::string>& inputs) {
  std::size_t records = 0;
  for (std::size_t i = 0; i + 1 < inputs.size(); ++i) {
    if (inputs[i] == "-") continue;
    const std::optional<FileStatus> status = regular_file_at(files, inputs[i]);
    if (status) records += static_cast<std::size_t>(status->size) / kCallRecordSize;
  }
  return records;
}

// The dates of the pav.dat inputs: the one given, and the run's clock,
// which dates standard input.
struct InputDating {
  std::optional<IsoDate> given;
  std::time_t now;
};

// Formats every record of every input into the target, each record that
// repeats an earlier input left out and told of in warnings, each file dated
// as dating says; named, when nodelists were read, names the nodes.
std::optional<ExportError> export_records(FileSystem& files, const ExportOptions& options,
                                          const InputDating& dating, OutputTarget& target,
                                          std::vector<std::string>& warnings, NamedNodes* named) {
  std::vector<std::string> names;
  for (const std::string& input : options.inputs) {
    names.push_back(input_display_name(input.c_str()));
  }
  RecordFormatter formatter(options.format, options.inputs, names, false,
                            named == nullptr ? nullptr : &named->directory);
  RepeatCheck repeats;
  repeats.reserve(records_to_remember(files, options.inputs));
  std::string text;
  formatter.begin(text);
  for (std::uint32_t input = 0; input < options.inputs.size(); ++input) {
    DatReader reader;
    if (std::optional<ExportError> error =
            reader.open(second_reading(files, named, input, options.inputs[input]),
                        options.inputs[input].c_str())) {
      return error;
    }
    const IsoDate file_date =
        date_of_file(files, options.inputs[input], dating.given, dating.now).date;
    // The last input's records are only looked up: no later input can repeat them.
    const bool remember = input + 1 < options.inputs.size();
    std::vector<std::size_t> repeated(input, 0);
    std::size_t records = 0;
    CallRecord record;
    DatStep step;
    while ((step = reader.next(record)) == DatStep::kRecord) {
      ++records;
      if (const auto earlier = repeats.earlier_input(reader.record_bytes(), input, remember)) {
        ++repeated[*earlier];
        continue;
      }
      formatter.add(record, input, file_date, text);
      if (text.size() >= kPieceSize) {
        if (std::optional<ExportError> error = target.write(text)) return error;
        text.clear();
      }
    }
    if (step == DatStep::kFault) return reader.error();
    for (std::string& line : repeat_warnings(names[input], records, repeated, names)) {
      warnings.push_back(std::move(line));
    }
  }
  formatter.finish(text);
  if (std::optional<ExportError> error = target.write(text)) return error;
  return target.commit();
}

// The run once the command line is read: the checks and the nodelists,
// then the export; the warnings of nodelists and repeated records are
// gathered on the way. A failed allocation unwinds through here, so the
// target's temporary file is removed.
std::optional<ExportError> export_all(FileSystem& files, const ExportOptions& options,
                                      const InputDating& dating,
                                      std::vector<std::string>& warnings) {
  if (std::optional<ExportError> error = check_ahead(files, options.inputs)) return error;
  std::optional<NamedNodes> named;
  if (!options.nodelists.empty()) {
    named.emplace();
    if (std::optional<ExportError> error =
            name_the_nodes(files, options.inputs, options.nodelists, *named, warnings)) {
      return error;
    }
  }
  OutputTarget target(files);
  if (std::optional<ExportError> error = target.open(options.output)) return error;
  return export_records(files, options, dating, target, warnings, named ? &*named : nullptr);
}

// Hands each row of the histories in the span, in order, to on_row; the
// error of a history that cannot be read, or the first one on_row returns.
template <class OnRow>
std::optional<ExportError> read_histories(const ExportOptions& options,
                                          const std::optional<IsoDate>& from,
                                          const std::optional<IsoDate>& to,
                                          std::vector<std::string>& warnings, OnRow&& on_row) {
  for (std::uint32_t input = 0; input < options.inputs.size(); ++input) {
    HistoryReader reader;
    if (std::optional<ExportError> error = reader.open(options.inputs[input], from, to)) {
      return error;
    }
    if (!reader.note().empty()) warnings.push_back(reader.note());
    HistoryRow row;
    DatStep step;
    while ((step = reader.next(row)) == DatStep::kRecord) {
      if (std::optional<ExportError> error = on_row(input, row)) return error;
    }
    if (step == DatStep::kFault) return reader.error();
  }
  return std::nullopt;
}

// The rows of several histories that repeat an earlier one's: each such row
// is counted once, and each history's repeats are told in a line.
class HistoryRepeats {
 public:
  explicit HistoryRepeats(const std::vector<std::string>& names)
      : names_(names), repeats_(kHistoryKeyBytes) {}

  // True when the row of the input repeats an earlier input's.
  bool repeats(std::uint32_t input, const HistoryRow& row, std::vector<std::string>& warnings) {
    if (names_.size() < 2) return false;
    if (input != input_) {
      tell(warnings);
      input_ = input;
      keys_ = HistoryKeys();
      repeated_.assign(input, 0);
    }
    ++rows_;
    // The last input's rows are only looked up: no later input can repeat them.
    const auto earlier = repeats_.earlier_input(keys_.key_of(row), input, input + 1 < names_.size());
    if (earlier) ++repeated_[*earlier];
    return earlier.has_value();
  }

  // The line of the repeats of the input read last.
  void tell(std::vector<std::string>& warnings) {
    for (std::string& line : repeat_warnings(names_[input_], rows_, repeated_, names_)) {
      warnings.push_back(std::move(line));
    }
    rows_ = 0;
    repeated_.clear();
  }

 private:
  const std::vector<std::string>& names_;
  RepeatCheck repeats_;
  HistoryKeys keys_;
  std::uint32_t input_ = 0;
  std::size_t rows_ = 0;
  std::vector<std::size_t> repeated_;
};

// Reads the addresses of the histories' records in the span, then the
// nodelists, which keep the entries of those addresses alone.
std::optional<ExportError> name_history_nodes(FileSystem& files, const ExportOptions& options,
                                              const std::optional<IsoDate>& from,
                                              const std::optional<IsoDate>& to,
                                              NodeDirectory& directory,
                                              std::vector<std::string>& warnings) {
  const auto want = [&directory](std::uint32_t, const HistoryRow& row) -> std::optional<ExportError> {
    directory.want(row.record.zone, row.record.net, row.record.node);
    return std::nullopt;
  };
  if (auto error = read_histories(options, from, to, warnings, want)) return error;
  for (const std::string& nodelist : options.nodelists) {
    if (auto error = read_nodelist(files, nodelist.c_str(), directory, warnings)) return error;
  }
  return std::nullopt;
}

// The records of the histories, with their dates, formatted into the target;
// the nodes named by the nodelists, when there are any.
std::optional<ExportError> export_histories(FileSystem& files, const ExportOptions& options,
                                            const std::optional<IsoDate>& from,
                                            const std::optional<IsoDate>& to,
                                            std::vector<std::string>& warnings) {
  std::vector<std::string> names;
  for (const std::string& input : options.inputs) names.push_back(input);
  std::optional<NodeDirectory> directory;
  if (!options.nodelists.empty()) {
    directory.emplace();
    if (auto error = name_history_nodes(files, options, from, to, *directory, warnings)) {
      return error;
    }
  }
  OutputTarget target(files);
  if (std::optional<ExportError> error = target.open(options.output)) return error;
  RecordFormatter formatter(options.format, options.inputs, names, true,
                            directory ? &*directory : nullptr);
  // The rows of histories that hold a log's attempts gain their time of day.
  for (const std::string& input : options.inputs) {
    HistoryReader reader;
    if (std::optional<ExportError> error = reader.open(input, from, to)) return error;
    if (!reader.note().empty()) warnings.push_back(reader.note());
    if (reader.holds_log_attempts()) formatter.add_start_column();
    for (const auto& [first, last] : reader.log_reads()) formatter.cover_log_days(first, last);
    formatter.add_out_of_order(reader.out_of_order());
  }
  std::string text;
  formatter.begin(text);
  HistoryRepeats repeats(names);
  const auto format = [&](std::uint32_t input, const HistoryRow& row) -> std::optional<ExportError> {
    if (repeats.repeats(input, row, warnings)) return std::nullopt;
    formatter.add_dated(row.record, row.date, row.file, text, row.start);
    if (text.size() < kPieceSize) return std::nullopt;
    std::optional<ExportError> error = target.write(text);
    text.clear();
    return error;
  };
  if (auto error = read_histories(options, from, to, warnings, format)) return error;
  repeats.tell(warnings);
  formatter.finish(text);
  if (std::optional<ExportError> error = target.write(text)) return error;
  return target.commit();
}

// A date option's value, or the line that says it is none.
std::optional<ExportError> date_option(const std::optional<std::string>& text, const char* option,
                                       const std::string& file, std::optional<IsoDate>& date) {
  if (!text) return std::nullopt;
  date = parse_iso_date(*text);
  if (date) return std::nullopt;
  return ExportError{{}, "pav-export: " + file + ": " + option + "=" + *text +
                             " is no date (give YYYY-MM-DD)"};
}

int failed(const ExportError& error) {
  std::fprintf(stderr, "%s\n", error_line(error).c_str());
  return kExitBadInput;
}

// Adds the inputs and the logs to the history named by --into. The clock
// is read here alone, once: it dates standard input and stamps the files
// and logs added. Under --quiet only a failure is told.
int run_into(FileSystem& files, const ExportOptions& options) {
  std::optional<IsoDate> date;
  if (auto error = date_option(options.date, "--date", options.into, date)) return failed(*error);
  std::vector<std::string> lines;
  const std::optional<ExportError> error =
      add_to_history(files, options.into, std::time(nullptr), date, options.inputs, options.logs,
                     lines);
  if (error) return failed(*error);
  if (options.quiet) return kExitDone;
  for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
  return kExitDone;
}

// Reads histories: every input is one, with the span of --from and --to.
int run_on_histories(FileSystem& files, const ExportOptions& options) {
  std::optional<IsoDate> from, to;
  const std::string& first = options.inputs.front();
  if (auto error = date_option(options.from, "--from", first, from)) return failed(*error);
  if (auto error = date_option(options.to, "--to", first, to)) return failed(*error);
  if (!history_supported()) {
    return failed(ExportError{{}, "pav-export: " + first +
                                      ": a history, which this pav-export (built without "
                                      "SQLite) cannot read"});
  }
  std::vector<std::string> warnings;
  const std::optional<ExportError> error = export_histories(files, options, from, to, warnings);
  if (options.quiet) warnings.clear();
  for (const std::string& warning : warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  if (error) return failed(*error);
  return kExitDone;
}

// The run on the options read: the check that no input is the output, then
// the export.
int run_on_options(FileSystem& files, const ExportOptions& options) {
  if (!options.into.empty()) return run_into(files, options);
  if (const std::string* input = input_that_is_the_output(files, options)) {
    const std::string output =
        OutputTarget::is_standard_output(options.output) ? "-" : options.output;
    std::fprintf(stderr, "pav-export: the output %s is the input %s\n", output.c_str(),
                 input->c_str());
    return kExitBadCommandLine;
  }
  const std::string* history = nullptr;
  const std::string* dat = nullptr;
  for (const std::string& input : options.inputs) {
    (begins_as_sqlite(files, input) ? history : dat) = &input;
  }
  if (history && dat) {
    std::fprintf(stderr,
                 "pav-export: %s is a history and %s is not: give histories or pav.dat files, "
                 "not both\n",
                 history->c_str(), dat->c_str());
    return kExitBadCommandLine;
  }
  if (history && options.date) {
    std::fprintf(stderr, "pav-export: --date dates pav.dat files; %s is a history\n",
                 history->c_str());
    return kExitBadCommandLine;
  }
  if (history) return run_on_histories(files, options);
  if (options.from || options.to) {
    std::fprintf(stderr, "pav-export: --from and --to pick the dates of a history; %s is none\n",
                 dat->c_str());
    return kExitBadCommandLine;
  }
  // The clock is read here alone, once: it dates standard input.
  InputDating dating{std::nullopt, std::time(nullptr)};
  if (auto error = date_option(options.date, "--date", options.inputs.front(), dating.given)) {
    return failed(*error);
  }
  std::vector<std::string> warnings;
  const std::optional<ExportError> error = export_all(files, options, dating, warnings);
  if (options.quiet) warnings.clear();
  for (const std::string& warning : warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  if (!error) return kExitDone;
  std::fprintf(stderr, "%s\n", error_line(*error).c_str());
  return kExitBadInput;
}

}  // namespace

int run_export(int argc, char** argv, FileSystem& files) {
  try {
    const ParsedCommandLine parsed = parse_command_line(argc, argv, files);
    if (parsed.status) return *parsed.status;
    return run_on_options(files, parsed.options);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "pav-export: out of memory\n");
    return kExitBadInput;
  }
}
