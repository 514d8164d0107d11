// The pav-export command line; see export_options.h.
#include "export/export_options.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/ascii.h"
#include "common/version.h"
#include "export/history.h"
#include "platform/option_reader.h"

namespace {

constexpr char kUsage[] =
    "Usage: pav-export [--format=csv|json|jsonl|html] [-o FILE] [--nodelist=LIST]...\n"
    "                  [--date=DATE] [--from=DATE] [--to=DATE] [DATFILE|HISTORY...]\n"
    "       pav-export --into=HISTORY [--date=DATE] [--log=LOG]... [--quiet] [DATFILE...]\n"
    "Writes the records of pav.dat files (DATFILE..., default pav.dat; - reads\n"
    "standard input) as CSV, JSON, JSON Lines or a web page, to FILE or to\n"
    "standard output. Rows follow the files in the order given and name their\n"
    "file; the page sums them all, each record dated by its file. A record that\n"
    "repeats one of an earlier file is counted once. An input that is a history\n"
    "(an SQLite database made by --into) gives its records with their dates.\n"
    "\n"
    "  -f, --format=FORMAT  csv, json, jsonl or html, in any case; by default\n"
    "                       taken from the extension of FILE (.csv, .json,\n"
    "                       .jsonl, .html, .htm, in any case), needed for any\n"
    "                       other FILE; csv on standard output\n"
    "  -o, --output=FILE    write to FILE (- for standard output); a file is\n"
    "                       replaced only when complete\n"
    "      --into=HISTORY   add the records of the files to the history (made\n"
    "                       when missing), each once, with its full date;\n"
    "                       nothing else is written\n"
    "      --date=DATE      the files' date (YYYY-MM-DD) for --into and the\n"
    "                       page, instead of a folder of a file's name that is\n"
    "                       a date (archive/2027-01-05/pav.dat) or its time\n"
    "      --log=LOG        with --into: add the attempts of the mailer's log LOG\n"
    "                       (plain or compressed; - for standard input), read on\n"
    "                       from where its last read ended, each attempt once\n"
    "  -q, --quiet          print nothing on success: no warning, no line of what\n"
    "                       --into added; a failure still says why\n"
    "      --from=DATE, --to=DATE\n"
    "                       read only the dates from or to DATE of a history\n"
    "      --nodelist=LIST  name each node by the network's nodelist LIST\n"
    "                       (NODELIST.nnn); may be given once per network, an\n"
    "                       earlier LIST's entry winning for the same address\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n";

// The code the option reader gives --nodelist, which has no letter.
constexpr int kNodelistOption = 256;

bool reads_standard_input(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name == "-") return true;
  }
  return false;
}

ParsedCommandLine ends_with_status(int status) { return ParsedCommandLine{status, {}}; }

// The help and the version go to standard output by the programs' one path
// to it. A failed write of them is not told: the run asked for nothing else.
void print(FileSystem& files, std::string_view text) {
  [[maybe_unused]] const IoResult ignored = files.write_standard_output(text.data(), text.size());
}

// One line naming the fault, and where the usage is.
ParsedCommandLine usage_error(const std::string& message) {
  std::fprintf(stderr, "pav-export: %s\nTry 'pav-export --help' for more information.\n",
               message.c_str());
  return ends_with_status(kExitBadCommandLine);
}

// The option as the user wrote it, for the message about it.
// The reader gives a long option as the argument it stands in, a short one as
// its letter.
std::string option_text(char** argv, int index, int short_option) {
  const std::string_view argument = argv[index];
  if (short_option != 0 && argument.substr(0, 2) != "--") {
    return std::string("-") + static_cast<char>(short_option);
  }
  return std::string(argument.substr(0, argument.find('=')));
}

// The format of an output file from its extension, if it names one.
std::optional<ExportFormat> format_of_file(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string extension(base.substr(dot + 1));
  for (char& c : extension) c = ascii_lower(c);
  if (extension == "htm") return ExportFormat::kHtml;
  return format_named(extension);
}

// True for the names of a descriptor already open: /dev/stdout, /dev/stderr,
// /dev/fd/N and /proc/self/fd/N, which may lead to a file (standard output
// sent to one) that must be written through, never replaced.
bool names_an_open_descriptor(std::string_view name) {
  if (name == "/dev/stdout" || name == "/dev/stderr") return true;
  for (std::string_view folder : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
    if (name.size() > folder.size() && name.substr(0, folder.size()) == folder &&
        name.find_first_not_of("0123456789", folder.size()) == std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// True when the name stands for a stream rather than a file to be replaced:
// an open descriptor's name, or an existing device, pipe or socket. Any other
// name, under /dev/ too (/dev/shm is a folder of files), is a file.
bool names_a_stream(FileSystem& files, const std::string& name) {
  if (names_an_open_descriptor(name)) return true;
  const std::optional<FileStatus> status = files.status(name.c_str());
  return status && !status->regular && !status->folder;
}

// What is wrong with the options of a history, if anything: they need a
// build with SQLite, and adding to a history writes nothing else.
std::optional<std::string> history_options_fault(const ExportOptions& options,
                                                 const std::optional<ExportFormat>& format) {
  const bool into = !options.into.empty();
  if ((into || options.from || options.to) && !history_supported()) {
    return "this pav-export was built without SQLite: it keeps and reads no histories";
  }
  if (!options.logs.empty() && !into) return "--log adds a log's attempts to the history of --into";
  if (into && (options.from || options.to)) return "--from and --to read a history; --into adds to one";
  if (into && !options.nodelists.empty()) return "--into adds to a history and names no nodes: no --nodelist";
  if (into && (format || !options.output.empty())) {
    return "--into adds to a history and writes nothing else: no --format or -o";
  }
  return std::nullopt;
}

}  // namespace

std::optional<ExportFormat> format_named(std::string name) {
  for (char& c : name) c = ascii_lower(c);
  if (name == "csv") return ExportFormat::kCsv;
  if (name == "json") return ExportFormat::kJson;
  if (name == "jsonl") return ExportFormat::kJsonLines;
  if (name == "html") return ExportFormat::kHtml;
  return std::nullopt;
}

ParsedCommandLine parse_command_line(int argc, char** argv, FileSystem& files) {
  static constexpr LongOption kLongOptions[] = {
      {"format", true, 'f'}, {"output", true, 'o'}, {"help", false, 'h'},
      {"version", false, 'V'}, {"into", true, 'i'}, {"date", true, 'd'},
      {"from", true, 'F'}, {"to", true, 'T'}, {"nodelist", true, kNodelistOption},
      {"log", true, 'l'}, {"quiet", false, 'q'},
  };
  ParsedCommandLine parsed;
  std::optional<ExportFormat> format;
  // A leading ':' tells a missing value apart from an unknown option.
  OptionReader reader(argc, argv, ":f:o:hVq", kLongOptions);
  const char* value = nullptr;
  int option_char = 0;
  while ((option_char = reader.next()) != OptionReader::kEnd) {
    value = reader.value();
    switch (option_char) {
      case 'f':
        format = format_named(value);
        if (!format) return usage_error("the format must be csv, json, jsonl or html");
        break;
      case 'o':
        if (*value == '\0') return usage_error("the output file needs a name");
        parsed.options.output = value;
        break;
      case 'i':
        if (*value == '\0') return usage_error("the history needs a name");
        parsed.options.into = value;
        break;
      case 'd':
        parsed.options.date = value;
        break;
      case 'l':
        if (*value == '\0') return usage_error("the log needs a name");
        parsed.options.logs.emplace_back(value);
        break;
      case 'q':
        parsed.options.quiet = true;
        break;
      case 'F':
        parsed.options.from = value;
        break;
      case 'T':
        parsed.options.to = value;
        break;
      case kNodelistOption:
        if (*value == '\0') return usage_error("the nodelist needs a name");
        parsed.options.nodelists.emplace_back(value);
        break;
      case 'h':
        print(files, kUsage);
        if (!history_supported()) {
          print(files,
                "This pav-export was built without SQLite: it has no --into, --from or\n"
                "--to.\n");
        }
        return ends_with_status(kExitDone);
      case 'V':
        print(files, std::string("pav-export (Tallimor) ") + kPavVersion + "\n");
        return ends_with_status(kExitDone);
      case OptionReader::kMissingValue:
        return usage_error("option '" + option_text(argv, reader.index() - 1,
                                                    reader.fault_letter()) +
                           "' needs a value");
      default:
        return usage_error("unknown option '" +
                           option_text(argv, reader.index() - 1, reader.fault_letter()) + "'");
    }
  }
  for (int i = reader.index(); i < argc; ++i) parsed.options.inputs.emplace_back(argv[i]);
  // A history's logs need no pav.dat beside them.
  if (parsed.options.inputs.empty() && parsed.options.logs.empty()) {
    parsed.options.inputs.emplace_back("pav.dat");
  }
  if (std::optional<std::string> fault = history_options_fault(parsed.options, format)) {
    return usage_error(*fault);
  }
  if (!parsed.options.into.empty()) return parsed;
  if (reads_standard_input(parsed.options.inputs) && reads_standard_input(parsed.options.nodelists)) {
    return usage_error("standard input cannot be both a nodelist and a DATFILE");
  }
  const std::string& output = parsed.options.output;
  // Standard output, a device or a pipe takes CSV unless told otherwise; a
  // file's extension names its format.
  if (!format && !output.empty() && output != "-" && !names_a_stream(files, output)) {
    format = format_of_file(output);
    if (!format) return usage_error("cannot tell the format of " + output + "; give --format");
  }
  parsed.options.format = format.value_or(ExportFormat::kCsv);
  // The rows of pav.dat files have no date: only the page's records do.
  if (parsed.options.date && parsed.options.format != ExportFormat::kHtml) {
    return usage_error("--date dates a page or the files added by --into: rows have no date");
  }
  return parsed;
}
