// The order of the first checks: "--version", the banner, "--help", no
// arguments, then the command line and the run; see run_pav.h.
#include "app/run_pav.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "app/command_line.h"
#include "app/exit_status.h"
#include "app/run_sequence.h"

namespace {

// True when the word is the one and only argument.
bool is_sole_argument(int argc, char** argv, const char* word) {
  return argc == 2 && std::strcmp(argv[1], word) == 0;
}

int run_steps(int argc, char** argv, FileSystem& files, Console& console) {
  if (is_sole_argument(argc, argv, "--version")) {
    console.version();
    return kExitSuccess;
  }
  console.banner();
  // "--help" beside other arguments is checked like any other argument.
  if (is_sole_argument(argc, argv, "--help")) {
    console.usage();
    console.help_notes();
    return kExitSuccess;
  }
  if (argc <= 1) {
    console.usage();
    return kExitBadCommandLine;
  }
  OpenedLog log;
  const int status = read_arguments(argc, argv, files, console, log);
  if (status >= 0) return status;
  return run_sequence(std::move(log), files, console);
}

// Memory that the reading does not answer for itself, such as the sort's,
// ends the run as a failed read does; the files being written are removed
// as the stack unwinds.
int run_steps_in_memory(int argc, char** argv, FileSystem& files, Console& console) {
  try {
    return run_steps(argc, argv, files, console);
  } catch (const std::bad_alloc&) {
    console.file_error(IoError{IoOperation::kRead, {}, ENOMEM});
    return kExitFileFailed;
  }
}

}  // namespace

int run_pav(int argc, char** argv, FileSystem& files, Console& console) {
  int status = run_steps_in_memory(argc, argv, files, console);
  if (const IoResult failure = console.finish()) {
    console.standard_output_failed(*failure);
    if (status == kExitSuccess || status == kExitTableFull) status = kExitOutputFailed;
  }
  return status;
}
