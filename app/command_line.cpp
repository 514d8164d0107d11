// The argument loop that opens the log; see command_line.h.
#include "app/command_line.h"

#include "app/exit_status.h"
#include "app/read_options.h"
#include "common/ascii.h"

namespace {

// Takes the arguments two at a time, a switch and then the value behind it, and returns an exit
// status at the first bad one. The log is opened inside the loop, so each later pair is checked
// against the log already held.
bool is_switch_character(char c) { return c == '-' || c == '/'; }

}  // namespace

int read_arguments(int argc, char** argv, FileSystem& files, Console& console, OpenedLog& log) {
  for (int position = 1; position < argc; position += 2) {
    const char* argument = argv[position];
    if (!is_switch_character(argument[0])) {
      console.invalid_argument(position, argument);
      return kExitBadCommandLine;
    }
    if (ascii_lower(argument[1]) != 'l') {
      console.invalid_parameter(argument + 1);
      return kExitBadCommandLine;
    }
    // Comes before the test for a missing name: pav -l a.log -l ends as a duplicate with status 1,
    // not 2.
    if (log.records != nullptr) {
      console.duplicate_log();
      return kExitBadCommandLine;
    }
    if (position + 1 == argc) {
      console.log_not_named();
      return kExitNoLogName;
    }
    log = open_log(files, argv[position + 1], read_options_from_environment());
    if (log.error) console.file_error(*log.error);
    if (log.unread_format != Compression::kNone) {
      console.format_not_built(argv[position + 1], log.unread_format);
    }
    if (log.records == nullptr) return kExitFileFailed;
  }
  return -1;
}
