// The command line, run on the real binary: every message, exit status, and
// that a rejected command line writes no file.
#include <gtest/gtest.h>

#include "log/compression.h"
#include "support/test_files.h"

namespace {

// Runs the pav binary in a scratch directory for each command line and checks what it prints, its
// exit status and which output files exist afterwards. The cases are a table of ArgumentCase
// values, run by one parameterized test; the strings above the table hold the longer expected
// outputs. A separate test starts with output files in place, to see that a rejected command line
// leaves their contents as they were.
constexpr char kUsage[] =
    "Usage is: pav -l <binkleylog>\n\n\t -l <binkleylog> : Name of Binkley log file to process\n";
// What --help prints behind the usage text.
// The notes behind the usage text; the compressed formats this build reads
// follow the line on standard input.
constexpr char kHelpNotesAfterFormats[] =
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
    "PAV_THREADS sets the threads that read the log, at most 16 (unset: one per core).\n"
    "\n"
    "See pav(1).\n";

std::string help_notes_after_usage() {
  return std::string(kUsage) + "\nA log named - is standard input.\n" + formats_read_line() + "\n" +
         kHelpNotesAfterFormats;
}
// An empty log still counts as processed, so both messages appear and the status is 0.
constexpr char kNoCalls[] = "Begin Binkley log processing\nEnd Binkley log processing\n\n";

struct ArgumentCase {
  std::vector<std::string> arguments;
  std::string output;  // behind the banner
  int status;
  // Whether PAV.DLY must exist after the run; the test expects pav.dat in no case, not even when
  // the report is written.
  bool writes_report;
  // Last and defaulted, so that a case names it only to expect no banner, as --version does.
  bool with_banner = true;
};

// GoogleTest finds this overload by its name and prints a failing case with it. The quotes keep an
// empty argument visible, as in pav ''.
void PrintTo(const ArgumentCase& c, std::ostream* os) {
  *os << "pav";
  for (const std::string& argument : c.arguments) *os << " '" << argument << "'";
}

class CommandLine : public testing::TestWithParam<ArgumentCase> {};

TEST_P(CommandLine, PrintsItsMessageAndEndsWithItsStatus) {
  const ArgumentCase& c = GetParam();
  ScratchDir dir;
  write_file(dir.path / "empty.log", "");
  const PavRun run = run_pav_binary(dir.path, c.arguments);
  EXPECT_EQ(run.output, (c.with_banner ? banner() : "") + c.output);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(std::filesystem::exists(dir.path / "PAV.DLY"), c.writes_report);
  EXPECT_FALSE(std::filesystem::exists(dir.path / "pav.dat"));
}

// The rows fix how arguments are taken. --help and --version count only when alone; otherwise one
// dash is dropped and the rest is named as the bad parameter, -help. The argument after -l is the
// log name even when it looks like an option, so -l -l tries to open a file named -l, while a
// later -l is a duplicate whether or not a name follows. Arguments are numbered from 1: foo behind
// -l empty.log is argument 3.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    testing::Values(
        ArgumentCase{{}, kUsage, 1, false},
        ArgumentCase{{"foo"}, "Command argument 1 (foo) is invalid\n", 1, false},
        ArgumentCase{{""}, "Command argument 1 () is invalid\n", 1, false},
        ArgumentCase{{"-"}, " is an invalid command line parameter\n", 1, false},
        ArgumentCase{{"-x", "empty.log"}, "x is an invalid command line parameter\n", 1, false},
        ArgumentCase{{"/Quiet"}, "Quiet is an invalid command line parameter\n", 1, false},
        ArgumentCase{{"-l"}, "Binkley log file not specified\n", 2, false},
        ArgumentCase{{"-l", "empty.log", "-l"}, "Duplicate Binkley log file specified\n", 1,
                     false},
        ArgumentCase{{"-l", "empty.log", "-l", "empty.log"},
                     "Duplicate Binkley log file specified\n", 1, false},
        ArgumentCase{{"-l", "empty.log", "foo"}, "Command argument 3 (foo) is invalid\n", 1,
                     false},
        ArgumentCase{{"-l", "missing.log"},
                     "Error 2 opening missing.log: No such file or directory\n\n", 3, false},
        ArgumentCase{{"-l", "-l"}, "Error 2 opening -l: No such file or directory\n\n", 3,
                     false},
        ArgumentCase{{"-l", "empty.log"}, kNoCalls, 0, true},
        ArgumentCase{{"-L", "empty.log"}, kNoCalls, 0, true},
        ArgumentCase{{"/l", "empty.log"}, kNoCalls, 0, true},
        ArgumentCase{{"-log", "empty.log"}, kNoCalls, 0, true},
        ArgumentCase{{"--help"}, help_notes_after_usage(), 0, false},
        ArgumentCase{{"-h"}, "h is an invalid command line parameter\n", 1, false},
        ArgumentCase{{"--version"}, "pav (Tallimor) 1.01\n", 0, false, false},
        ArgumentCase{{"-l", "empty.log", "--help"}, "-help is an invalid command line parameter\n",
                     1, false},
        ArgumentCase{{"--help", "-l", "empty.log"}, "-help is an invalid command line parameter\n",
                     1, false},
        ArgumentCase{{"--version", "-l", "empty.log"},
                     "-version is an invalid command line parameter\n", 1, false},
        ArgumentCase{{"--HELP"}, "-HELP is an invalid command line parameter\n", 1, false},
        ArgumentCase{{"--versions"}, "-versions is an invalid command line parameter\n", 1,
                     false}));

TEST(CommandLineFiles, RejectedCommandLineLeavesEarlierOutputsAlone) {
  ScratchDir dir;
  write_file(dir.path / "empty.log", "");
  write_file(dir.path / "pav.dat", "old data");
  write_file(dir.path / "PAV.DLY", "old report");
  // The first two arguments are valid by themselves, so this passes only if the whole line is
  // judged before either output is touched.
  const PavRun run = run_pav_binary(dir.path, {"-l", "empty.log", "extra"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(read_file(dir.path / "pav.dat"), "old data");
  EXPECT_EQ(read_file(dir.path / "PAV.DLY"), "old report");
}

}  // namespace
