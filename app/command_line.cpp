// The banner, the usage text and the argument loop that opens the log.
#include "app/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "app/exit_status.h"
#include "app/run_sequence.h"
#include "app/standard_output.h"
#include "common/ascii.h"
#include "app/read_options.h"
#include "common/version.h"
#include "log/compression.h"
#include "log/open_log.h"

namespace {

void print_banner() {
  std::printf("\nTallimor v%s\n", kPavVersion);
  std::printf("Summary of the outbound call attempts in a Binkley log\n");
  std::printf("Writes pav.dat and the report PAV.DLY in the current directory\n\n");
}

// What --help adds to the usage text: standard input, the compressed logs
// this build reads (which depends on the libraries found), every exit status,
// the environment and the manual.
void print_help_notes() {
  std::printf("\nA log named - is standard input.\n%s\n", formats_read_line().c_str());
  std::fputs(
      "\n"
      "Exit status:\n"
      "  0  success\n"
      "  1  bad command line\n"
      "  2  -l without a log name\n"
      "  3  the log or pav.dat could not be opened, read or written\n"
      "  4  success, but the call table was full: some attempts were not counted\n"
      "  5  pav.dat was written, but PAV.DLY could not be\n"
      "  6  both files were written, but standard output could not be\n"
      "\n"
      "PAV_THREADS caps the threads that read the log (one per core, at most 16).\n"
      "\n"
      "See pav(1).\n",
      stdout);
}

// True when the word is the one and only argument.
bool is_sole_argument(int argc, char** argv, const char* word) {
  return argc == 2 && std::strcmp(argv[1], word) == 0;
}

bool is_switch_character(char c) { return c == '-' || c == '/'; }

// Checks each argument in turn; the log's name follows its switch. Opens the
// log as soon as it is named, so an argument behind the name is checked with
// the log already open. Returns the exit status, or -1 when the command line
// passed.
int read_arguments(int argc, char** argv, OpenedLog& log) {
  for (int position = 1; position < argc; position += 2) {
    const char* argument = argv[position];
    if (!is_switch_character(argument[0])) {
      std::printf("Command argument %d (%s) is invalid\n", position, argument);
      return kExitBadCommandLine;
    }
    if (ascii_lower(argument[1]) != 'l') {
      std::printf("%s is an invalid command line parameter\n", argument + 1);
      return kExitBadCommandLine;
    }
    if (log.lines != nullptr) {
      std::printf("Duplicate Binkley log file specified\n");
      return kExitBadCommandLine;
    }
    if (position + 1 == argc) {
      std::printf("Binkley log file not specified\n");
      return kExitNoLogName;
    }
    log = open_log(argv[position + 1], read_options_from_environment());
    if (log.lines == nullptr) return kExitFileFailed;
  }
  return -1;
}

}  // namespace

void print_usage() {
  std::printf("Usage is: pav -l <binkleylog>\n\n\t -l <binkleylog> : Name of Binkley log file to process\n");
}

namespace {

int run_steps(int argc, char** argv) {
  if (is_sole_argument(argc, argv, "--version")) {
    std::printf("pav (Tallimor) %s\n", kPavVersion);
    return kExitSuccess;
  }
  print_banner();
  // "--help" beside other arguments is checked like any other argument.
  if (is_sole_argument(argc, argv, "--help")) {
    print_usage();
    print_help_notes();
    return kExitSuccess;
  }
  if (argc <= 1) {
    print_usage();
    return kExitBadCommandLine;
  }
  OpenedLog log;
  const int status = read_arguments(argc, argv, log);
  if (status >= 0) return status;
  return run_sequence(std::move(log));
}

// Memory that the reading does not answer for itself, such as the sort's,
// ends the run as a failed read does; the files being written are removed
// as the stack unwinds.
int run_steps_in_memory(int argc, char** argv) {
  try {
    return run_steps(argc, argv);
  } catch (const std::bad_alloc&) {
    print_read_failure(ENOMEM);
    return kExitFileFailed;
  }
}

}  // namespace

int run_pav(int argc, char** argv) {
  CheckedStandardOutput out;
  int status = run_steps_in_memory(argc, argv);
  if (const int error_number = out.finish(); error_number != 0) {
    std::fprintf(stderr, "pav: standard output: %s\n", std::strerror(error_number));
    if (status == kExitSuccess || status == kExitTableFull) status = kExitOutputFailed;
  }
  return status;
}
