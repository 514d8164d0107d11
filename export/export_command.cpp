// The pav-export command line; see export_command.h.
#include "export/export_command.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "common/version.h"
#include "export/csv_format.h"
#include "export/dat_input.h"
#include "export/html_format.h"
#include "export/json_format.h"
#include "export/output_target.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitBadInput = 1;
constexpr int kExitBadCommandLine = 2;

constexpr char kUsage[] =
    "Usage: pav-export [--format=csv|json|html] [-o FILE] [DATFILE]\n"
    "Writes the records of pav.dat (DATFILE, default pav.dat; - reads standard input)\n"
    "as CSV, JSON or a web page, to FILE or to standard output.\n"
    "\n"
    "  -f, --format=FORMAT  csv, json or html; by default taken from the\n"
    "                       extension of FILE (.csv, .json, .html, .htm), else csv\n"
    "  -o, --output=FILE    write to FILE, replaced only when complete\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n";

struct ExportOptions {
  std::optional<ExportFormat> format;
  std::string output;  // empty for standard output
  std::string input = "pav.dat";
};

std::optional<ExportFormat> format_named(std::string_view name) {
  if (name == "csv") return ExportFormat::kCsv;
  if (name == "json") return ExportFormat::kJson;
  if (name == "html") return ExportFormat::kHtml;
  return std::nullopt;
}

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

ExportFormat format_of_file(std::string_view path) {
  if (ends_with(path, ".json")) return ExportFormat::kJson;
  if (ends_with(path, ".html") || ends_with(path, ".htm")) return ExportFormat::kHtml;
  return ExportFormat::kCsv;
}

int usage_error(const char* message) {
  if (message != nullptr) std::fprintf(stderr, "pav-export: %s\n", message);
  std::fputs(kUsage, stderr);
  return kExitBadCommandLine;
}

// Parses the arguments into options; returns an exit status when the run
// ends here (help, version, bad command line), or nothing to go on.
std::optional<int> parse_options(int argc, char** argv, ExportOptions& options) {
  static const option kLongOptions[] = {
      {"format", required_argument, nullptr, 'f'}, {"output", required_argument, nullptr, 'o'},
      {"help", no_argument, nullptr, 'h'},         {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  optind = 1;
  opterr = 0;
  int option_char = 0;
  while ((option_char = getopt_long(argc, argv, "+f:o:hV", kLongOptions, nullptr)) != -1) {
    switch (option_char) {
      case 'f':
        options.format = format_named(optarg);
        if (!options.format) return usage_error("the format must be csv, json or html");
        break;
      case 'o':
        if (*optarg == '\0') return usage_error("the output file needs a name");
        options.output = optarg;
        break;
      case 'h':
        std::fputs(kUsage, stdout);
        return kExitDone;
      case 'V':
        std::printf("pav-export (Tallimor) %s\n", kPavVersion);
        return kExitDone;
      default:
        return usage_error("unknown option or missing value");
    }
  }
  if (argc - optind > 1) return usage_error("only one DATFILE may be named");
  if (argc - optind == 1) options.input = argv[optind];
  return std::nullopt;
}

}  // namespace

std::string format_records(const std::vector<CallRecord>& records, ExportFormat format,
                           std::string_view source) {
  switch (format) {
    case ExportFormat::kJson: return format_json(records);
    case ExportFormat::kHtml: return format_html(records, source);
    case ExportFormat::kCsv: break;
  }
  return format_csv(records);
}

int run_export(int argc, char** argv) {
  ExportOptions options;
  if (const std::optional<int> status = parse_options(argc, argv, options)) return *status;
  const ExportFormat format =
      options.format.value_or(options.output.empty() ? ExportFormat::kCsv
                                                     : format_of_file(options.output));
  const std::string name = input_display_name(options.input.c_str());
  std::string bytes;
  std::vector<CallRecord> records;
  std::string error;
  // Everything is checked and formatted before a byte is written.
  const bool done =
      read_dat_bytes(options.input.c_str(), bytes, error) &&
      decode_dat_records(bytes, name, records, error) &&
      (options.output.empty()
           ? write_standard_output(format_records(records, format, name), error)
           : write_file_atomically(options.output, format_records(records, format, name), error));
  if (done) return kExitDone;
  std::fprintf(stderr, "%s\n", error.c_str());
  return kExitBadInput;
}
