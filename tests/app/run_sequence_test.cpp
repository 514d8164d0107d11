// Whole runs of the binary: console lines, pav.dat and the exit status on
// good logs, unreadable logs, unwritable outputs and a full call table, and
// the line on standard error for a log without one tagged line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/byte_sink.h"
#include "report/report.h"
#include "support/child_run.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

constexpr char kExtraction[] = "Begin Binkley log processing\nEnd Binkley log processing\n\n";

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char c : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

TEST(RunSequence, WorkedExampleEndToEnd) {
  ScratchDir dir;
  write_file(dir.path / "example.log", read_fixture("extraction_example.log"));
  const PavRun run = run_pav_binary(dir.path, {"-l", "example.log"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, banner() + kExtraction +
                            "There were 3 outbound calls beginning 20:00 Mar 6 and ending "
                            "22:03 Mar 6\n\nSorting calls \nMerging calls\n"
                            "Writing 3 merged records\n");
  // Sorted: 1:250/10 Busy, 1:250/10 No Answer, 2:280/7 Connect.
  EXPECT_EQ(hex(read_file(dir.path / "pav.dat")),
            "01 00 FA 00 0A 00 02 06 15 00 00 00 00 00 02 06 15 00 00 00 14 00 14 00 00 00 01 00 "
            "02 00 "
            "01 00 FA 00 0A 00 02 06 16 00 00 00 00 00 02 06 16 00 00 00 28 00 28 00 00 00 01 00 "
            "03 00 "
            "02 00 18 01 07 00 02 06 00 00 02 00 1F 00 02 06 15 00 08 00 0A 00 A3 28 01 00 01 00 "
            "01 00");
  EXPECT_TRUE(fs::exists(dir.path / "PAV.DLY"));
}

TEST(RunSequence, MergedCountMatchesTheRecordsWritten) {
  ScratchDir dir;
  write_file(dir.path / "sample.log", read_file(fs::path(PAV_FIXTURES) / ".." / ".." /
                                                "examples" / "sample.log"));
  const PavRun run = run_pav_binary(dir.path, {"-l", "sample.log"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("There were 11 outbound calls"), std::string::npos);
  EXPECT_NE(run.output.find("Writing 8 merged records\n"), std::string::npos);
  EXPECT_EQ(fs::file_size(dir.path / "pav.dat"), 8u * 30u);
}

// A compressed or rotated log reaches pav through a pipe, named /dev/stdin or
// "-"; the run must be the run on the same bytes in a file, to the last byte
// of all three outputs. A file named "-" beside it is not read.
TEST(RunSequence, LogThroughAPipeGivesTheSameOutputsAsTheFile) {
  const fs::path sample = fs::path(PAV_FIXTURES) / ".." / ".." / "examples" / "sample.log";
  ScratchDir from_file;
  // Rotated logs laid end to end, far more than one pipe buffer or read block.
  std::string rotated;
  for (int i = 0; i < 200; ++i) rotated += read_file(sample);
  write_file(from_file.path / "rotated.log", rotated);
  const PavRun file_run = run_pav_binary(from_file.path, {"-l", "rotated.log"});
  for (const char* name : {"/dev/stdin", "-"}) {
    SCOPED_TRACE(name);
    ScratchDir from_pipe;
    write_file(from_pipe.path / "-", read_fixture("no_calls.log"));
    const PavRun pipe_run =
        run_pav_binary(from_pipe.path, {"-l", name}, from_file.path / "rotated.log");
    EXPECT_EQ(pipe_run.status, 0);
    EXPECT_EQ(pipe_run.output, file_run.output);
    EXPECT_EQ(read_file(from_pipe.path / "pav.dat"), read_file(from_file.path / "pav.dat"));
    EXPECT_EQ(read_file(from_pipe.path / "PAV.DLY"), read_file(from_file.path / "PAV.DLY"));
    EXPECT_GT(fs::file_size(from_pipe.path / "pav.dat"), 0u);
  }
}

// "./-" reaches a file named "-"; with standard input closed, "-" cannot be
// opened and the error line names it as it was given.
TEST(RunSequence, DashNamesStandardInputAndDotSlashDashTheFile) {
  ScratchDir dir;
  write_file(dir.path / "-", read_fixture("no_calls.log"));
  const PavRun file_run = run_pav_binary(dir.path, {"-l", "./-"});
  EXPECT_EQ(file_run.status, 0);
  EXPECT_EQ(file_run.output, banner() + kExtraction);

  const fs::path output = dir.path / "closed.out";
  const std::string command = "cd '" + dir.path.string() + "' && '" + PAV_BINARY +
                              "' -l - > closed.out <&-";
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 3);
  EXPECT_EQ(read_file(output),
            banner() + "Error 2 opening -: No such file or directory\n\n");
}

// Error lines about as long as the console's first try at a line holds, and
// longer: each comes whole, to its last byte, with no byte that is not its own.
TEST(RunSequence, LongErrorLinesComeWhole) {
  ScratchDir dir;
  const std::string before = "Error 2 opening ";
  const std::string after = ": No such file or directory\n\n";
  for (std::size_t line_size = 508; line_size <= 516; ++line_size) {
    // A name of folders that do not exist, each shorter than a name may be.
    std::string name = "missing";
    while (name.size() < line_size - before.size() - after.size()) {
      name += name.size() % 100 == 99 ? '/' : 'x';
    }
    const PavRun run = run_pav_binary(dir.path, {"-l", name});
    EXPECT_EQ(run.status, 3) << line_size;
    EXPECT_EQ(run.output, banner() + before + name + after) << line_size;
  }
}

// A log of many chunks gives the same outputs, to the last byte, whether one
// thread reads it or several (or as many as there are processors).
TEST(RunSequence, EveryThreadCountGivesTheSameOutputs) {
  const fs::path sample = fs::path(PAV_FIXTURES) / ".." / ".." / "examples" / "sample.log";
  std::string rotated;
  for (int i = 0; i < 1500; ++i) rotated += read_file(sample);
  rotated += std::string(70000, 'z') + "\n" + rotated;  // a line of many pieces
  ScratchDir one;
  write_file(one.path / "big.log", rotated);
  setenv("PAV_THREADS", "1", 1);
  const PavRun one_run = run_pav_binary(one.path, {"-l", "big.log"});
  // 33000 attempts: the table fills up, and the rest are counted.
  ASSERT_EQ(one_run.status, 4);
  for (const char* threads : {"2", "5", "15", ""}) {
    ScratchDir dir;
    setenv("PAV_THREADS", threads, 1);
    const PavRun run = run_pav_binary(dir.path, {"-l", (one.path / "big.log").string()});
    EXPECT_EQ(run.status, 4) << threads;
    EXPECT_EQ(run.output, one_run.output) << threads;
    EXPECT_EQ(read_file(dir.path / "pav.dat"), read_file(one.path / "pav.dat")) << threads;
    EXPECT_EQ(read_file(dir.path / "PAV.DLY"), read_file(one.path / "PAV.DLY")) << threads;
  }
  unsetenv("PAV_THREADS");
}

TEST(RunSequence, NoCallsLeavesPavDatAlone) {
  ScratchDir dir;
  write_file(dir.path / "quiet.log", read_fixture("no_calls.log"));
  write_file(dir.path / "pav.dat", "earlier run");
  const PavRun run = run_pav_binary(dir.path, {"-l", "quiet.log"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, banner() + kExtraction);
  EXPECT_EQ(read_file(dir.path / "pav.dat"), "earlier run");
  EXPECT_TRUE(fs::exists(dir.path / "PAV.DLY"));
}

TEST(RunSequence, UnreadableLogWritesNothing) {
  ScratchDir dir;
  fs::create_directory(dir.path / "logdir");
  write_file(dir.path / "pav.dat", "old data");
  const PavRun run = run_pav_binary(dir.path, {"-l", "logdir"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.output, banner() +
                            "fgets error (21): Is a directory\n\n"
                            "Begin Binkley log processing\n"
                            "fgets error (21): Is a directory\n\n"
                            "End Binkley log processing\n\n");
  EXPECT_EQ(read_file(dir.path / "pav.dat"), "old data");
  EXPECT_FALSE(fs::exists(dir.path / "PAV.DLY"));
}

// Where the log of a run comes from.
enum class LogSource { kFile, kStandardInput, kFolder };

struct UntaggedCase {
  const char* name;
  LogSource source;
  std::string log;  // its bytes, in the file or through standard input
  std::string err;  // all that standard error gets
  int status;
};

void PrintTo(const UntaggedCase& c, std::ostream* os) { *os << c.name; }

// Lines as another mailer writes them, with its process id where a line of
// ours carries the tag.
constexpr char kOtherMailerLog[] =
    "+ 06 Mar 20:00:00 [4711] BEGIN, binkd/1.0 -p\r\n"
    "+ 06 Mar 20:00:01 [4711] call to 2:280/7\r\n"
    "- 06 Mar 20:00:09 [4711] connection to 2:280/7 failed: Connection refused\r\n"
    "+ 06 Mar 20:00:10 [4711] done (to 2:280/7, failed, S/R: 0/0 (0/0 bytes))\r\n";

// What standard error gets behind "pav: NAME " for a log without one tagged
// line.
constexpr char kNoTaggedLine[] =
    "has no line of a Binkley log (tagged BINK); is it the log of another mailer?\n";

std::string sample_log() {
  return read_file(fs::path(PAV_FIXTURES) / ".." / ".." / "examples" / "sample.log");
}

// The report of a log without a tagged line: no attempt, no period.
std::string empty_report() {
  StringByteSink report;
  write_report(report, nullptr, 0, Period{});
  return report.bytes();
}

class UntaggedLog : public testing::TestWithParam<UntaggedCase> {};

// Runs pav on the case's log, named log.log, "-" for standard input.
ChildRun run_on(const fs::path& folder, const UntaggedCase& c) {
  if (c.source == LogSource::kFolder) {
    fs::create_directory(folder / "log.log");
  } else {
    write_file(folder / "log.log", c.log);
  }
  const bool piped = c.source == LogSource::kStandardInput;
  return run_child(folder, "/bin/sh",
                   {"-c", "exec \"$0\" -l \"$1\" < \"$2\"", PAV_BINARY, piped ? "-" : "log.log",
                    piped ? "log.log" : "/dev/null"});
}

// A log read to its end without one tagged line gets one line on standard
// error, naming it as it was given, and all else as before; a log of the
// mailer's own and one that could not be read get none.
TEST_P(UntaggedLog, SaysSoOnStandardErrorAlone) {
  const UntaggedCase& c = GetParam();
  ScratchDir dir;
  const ChildRun run = run_on(dir.path, c);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.status, c.status);
  if (c.err.empty()) return;
  // Standard output and the files are those of a log that holds nothing.
  EXPECT_EQ(run.out, banner() + kExtraction);
  EXPECT_EQ(read_file(dir.path / "PAV.DLY"), empty_report());
  EXPECT_FALSE(fs::exists(dir.path / "pav.dat"));
}

INSTANTIATE_TEST_SUITE_P(
    Logs, UntaggedLog,
    testing::Values(
        UntaggedCase{"OtherMailer", LogSource::kFile, kOtherMailerLog,
                     std::string("pav: log.log ") + kNoTaggedLine, 0},
        UntaggedCase{"Empty", LogSource::kFile, "", std::string("pav: log.log ") + kNoTaggedLine,
                     0},
        UntaggedCase{"StandardInputIsNamedDash", LogSource::kStandardInput, kOtherMailerLog,
                     std::string("pav: - ") + kNoTaggedLine, 0},
        UntaggedCase{"BinkleyLog", LogSource::kFile, sample_log(), "", 0},
        // Its error line says why nothing was read.
        UntaggedCase{"ReadFailure", LogSource::kFolder, "", "", 3}),
    [](const testing::TestParamInfo<UntaggedCase>& test) { return std::string(test.param.name); });

TEST(RunSequence, PavDatThatCannotBeCreated) {
  ScratchDir dir;
  write_file(dir.path / "example.log", read_fixture("extraction_example.log"));
  fs::create_directory(dir.path / "pav.dat");
  write_file(dir.path / "PAV.DLY", "old report");
  const PavRun run = run_pav_binary(dir.path, {"-l", "example.log"});
  EXPECT_EQ(run.status, 3);
  const std::string tail = "\nSorting calls \nError 21 opening pav.dat: Is a directory\n\n";
  ASSERT_GE(run.output.size(), tail.size());
  EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail);
  EXPECT_EQ(read_file(dir.path / "PAV.DLY"), "old report");
}

TEST(RunSequence, PavDatOnAFullDevice) {
  ScratchDir dir;
  write_file(dir.path / "example.log", read_fixture("extraction_example.log"));
  fs::create_symlink("/dev/full", dir.path / "pav.dat");
  write_file(dir.path / "PAV.DLY", "old report");
  const PavRun run = run_pav_binary(dir.path, {"-l", "example.log"});
  EXPECT_EQ(run.status, 3);
  const std::string tail =
      "Merging calls\nWriting 3 merged records\nError 28 writing pav.dat: No space left on "
      "device\n\n";
  ASSERT_GE(run.output.size(), tail.size());
  EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail);
  EXPECT_EQ(read_file(dir.path / "PAV.DLY"), "old report");
}

// A log of the given number of attempts, spread over nodes, days and outcomes.
std::string log_of_attempts(int attempts) {
  static const char* const outcomes[] = {"Connect 9600", "Busy", "No Answer", "No Carrier",
                                         "Unknown words"};
  std::string log = log_line("01 Jan 00:00:00", "begin");
  log.reserve(static_cast<std::size_t>(attempts) * 110);
  for (int i = 0; i < attempts; ++i) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d Jan %02d:%02d:%02d", 1 + i % 28, i % 24, i % 60,
                  i % 57);
    const std::string address = std::to_string(1 + i % 3) + ":" + std::to_string(100 + i % 97) +
                                "/" + std::to_string(i % 11);
    log += log_line(stamp, "Processing node " + address);
    log += log_line(stamp, outcomes[i % 5]);
    if (i % 5 == 0) log += log_line(stamp, "Session With x Time: 00:01:07");
    log += log_line(stamp, "End of connection attempt");
  }
  return log;
}

TEST(RunSequence, FullTableIsCountedAndWrittenQuickly) {
  ScratchDir dir;
  write_file(dir.path / "big.log", log_of_attempts(32767 + 5));
  const auto started = std::chrono::steady_clock::now();
  const PavRun run = run_pav_binary(dir.path, {"-l", "big.log"});
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(run.status, 4);
  EXPECT_NE(run.output.find("Begin Binkley log processing\n"
                            "Call table full: 5 outbound calls not counted\n"
                            "End Binkley log processing\n\n"
                            "There were 32767 outbound calls beginning 00:00 Jan 1 and ending "),
            std::string::npos);
  const std::size_t at = run.output.find("Writing ");
  ASSERT_NE(at, std::string::npos);
  const long merged = std::stol(run.output.substr(at + 8));
  EXPECT_EQ(static_cast<long>(fs::file_size(dir.path / "pav.dat")), merged * 30);
  EXPECT_GT(fs::file_size(dir.path / "PAV.DLY"), 0u);
  // Reading, sorting and writing both files for a full table takes no
  // pathologically long, on a slow board under any sanitizer or emulator too.
  EXPECT_LT(std::chrono::duration<double>(elapsed).count(), 30.0);
}

TEST(RunSequence, TableOfExactlyTheLimitIsNotFull) {
  ScratchDir dir;
  write_file(dir.path / "big.log", log_of_attempts(32767));
  const PavRun run = run_pav_binary(dir.path, {"-l", "big.log"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.find("Call table full"), std::string::npos);
  EXPECT_NE(run.output.find("There were 32767 outbound calls"), std::string::npos);
}

}  // namespace
