// pav's outputs under faults, on the real binary: each failure prints its one
// error line and ends with its status, leaves the earlier file byte for byte
// and no temporary file; links, modes and devices are kept as they were.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/call_text.h"
#include "support/child_run.h"
#include "support/export_run.h"
#include "support/fault_modes.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

constexpr char kEarlierData[] = "earlier pav.dat";
constexpr char kEarlierReport[] = "earlier PAV.DLY";

// A folder holding the log, an earlier pav.dat and an earlier PAV.DLY.
struct RunFolder {
  ScratchDir dir;
  RunFolder() {
    write_file(dir.path / "test.log", read_fixture("report_example.log"));
    write_file(dir.path / "pav.dat", kEarlierData);
    write_file(dir.path / "PAV.DLY", kEarlierReport);
  }
  ChildRun run(const ChildOptions& options = {}) const {
    return run_child(dir.path, PAV_BINARY, {"-l", "test.log"}, options);
  }
};

// What a run without faults prints and writes.
struct CleanRun {
  std::string output;
  std::string data;
  std::string report;
};

const CleanRun& clean_run() {
  static const CleanRun clean = [] {
    ScratchDir dir;
    write_file(dir.path / "test.log", read_fixture("report_example.log"));
    const ChildRun run = run_child(dir.path, PAV_BINARY, {"-l", "test.log"});
    EXPECT_EQ(run.status, 0);
    return CleanRun{run.out, read_file(dir.path / "pav.dat"), read_file(dir.path / "PAV.DLY")};
  }();
  return clean;
}

// The sample log repeated to at least the size into FOLDER/test.log, and
// the same gzip'd into FOLDER/test.log.gz: a log long enough for many large
// allocations, plain and compressed.
void write_sample_logs(const fs::path& folder, std::size_t size) {
  const std::string sample = read_file(fs::path(PAV_FIXTURES) / ".." / ".." / "examples" /
                                       "sample.log");
  std::string log;
  while (log.size() < size) log += sample;
  write_file(folder / "test.log", log);
  ASSERT_EQ(std::system(("gzip -c -n '" + (folder / "test.log").string() + "' > '" +
                         (folder / "test.log.gz").string() + "'").c_str()),
            0);
}

constexpr char kNeedsADeviceNode[] = "needs to make a device node (root)";

// A device like /dev/full made in the folder, so a fault in the code under
// test can replace only this one; "/dev/full" when no node can be made.
std::string full_device(const fs::path& folder) {
  const fs::path node = folder / "full";
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) return "/dev/full";
  return "full";
}

const std::vector<std::string> kJustTheFiles = {"PAV.DLY", "pav.dat", "test.log"};

struct Fault {
  const char* name;
  ChildOptions options;
  int status;
  std::string error_line;  // printed after everything a clean run prints
  bool data_written;       // pav.dat is the new one, else the earlier one
};

class OutputFault : public testing::TestWithParam<FaultInMode<Fault>> {};

TEST_P(OutputFault, PrintsItsLineAndLeavesTheEarlierFile) {
  const Fault& c = GetParam().fault;
  const RunFolder folder;
  const ChildRun run = folder.run(GetParam().options());
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, clean_run().output + c.error_line);
  EXPECT_EQ(read_file(folder.dir.path / "pav.dat"),
            c.data_written ? clean_run().data : kEarlierData);
  EXPECT_EQ(read_file(folder.dir.path / "PAV.DLY"), kEarlierReport);
  EXPECT_EQ(names_in(folder.dir.path), kJustTheFiles);
}

const char kDataEio[] = "Error 5 writing pav.dat: Input/output error\n\n";
const char kReportEio[] = "Error 5 writing PAV.DLY: Input/output error\n\n";

INSTANTIATE_TEST_SUITE_P(
    Faults, OutputFault,
    testing::ValuesIn(in_both_modes<Fault>({
        Fault{"DataFileSizeLimit", {.file_size_limit = 100}, 3,
              "Error 27 writing pav.dat: File too large\n\n", false},
        Fault{"ReportFileSizeLimit", {.file_size_limit = 1000}, 5,
              "Error 27 writing PAV.DLY: File too large\n\n", true},
        Fault{"DataWrite", {.env = fault_env("write:5", 1)}, 3, kDataEio, false},
        Fault{"DataSync", {.env = fault_env("fsync:5", 1)}, 3, kDataEio, false},
        Fault{"DataClose", {.env = fault_env("close:5", 1)}, 3, kDataEio, false},
        Fault{"DataRename", {.env = fault_env("rename:18", 1)}, 3,
              "Error 18 writing pav.dat: Invalid cross-device link\n\n", false},
        Fault{"ReportWrite", {.env = fault_env("write:5", 2)}, 5, kReportEio, true},
        Fault{"ReportSync", {.env = fault_env("fsync:5", 2)}, 5, kReportEio, true},
        Fault{"ReportClose", {.env = fault_env("close:5", 2)}, 5, kReportEio, true},
        Fault{"ReportRename", {.env = fault_env("rename:28", 2)}, 5,
              "Error 28 writing PAV.DLY: No space left on device\n\n", true},
        Fault{"ReportStatEveryTime", {.env = fault_env("fstatall:5", 2)}, 5,
              "Error 5 opening PAV.DLY: Input/output error\n\n", true},
        Fault{"DataLink", {.env = fault_env("link:28", 1)}, 3,
              "Error 28 writing pav.dat: No space left on device\n\n", false}})));

// A process that may not link a file from its descriptor links it through
// /proc: the files are those of a clean run, in an empty folder and over
// earlier files.
TEST(OutputFaults, UnnamedFilesAreLinkedThroughProcWhereTheyMustBe) {
  for (bool replacing : {true, false}) {
    const RunFolder folder;
    if (!replacing) {
      fs::remove(folder.dir.path / "pav.dat");
      fs::remove(folder.dir.path / "PAV.DLY");
    }
    ChildOptions options{.env = fault_env("none:0")};
    options.env.push_back("PAV_FAULT_NO_FLINK=1");
    const ChildRun run = folder.run(options);
    EXPECT_EQ(run.status, 0) << replacing;
    EXPECT_EQ(run.out, clean_run().output) << replacing;
    EXPECT_EQ(read_file(folder.dir.path / "pav.dat"), clean_run().data) << replacing;
    EXPECT_EQ(read_file(folder.dir.path / "PAV.DLY"), clean_run().report) << replacing;
    EXPECT_EQ(names_in(folder.dir.path), kJustTheFiles) << replacing;
  }
}

// Short and interrupted writes are continued: the files are those of a clean run.
TEST(OutputFaults, ShortAndInterruptedWritesAreContinued) {
  for (const char* fault : {"short:0", "eintr:0"}) {
    for (int nth : {1, 2}) {
      const RunFolder folder;
      const ChildRun run = folder.run({.env = fault_env(fault, nth)});
      EXPECT_EQ(run.status, 0) << fault << nth;
      EXPECT_EQ(run.out, clean_run().output) << fault << nth;
      EXPECT_EQ(read_file(folder.dir.path / "pav.dat"), clean_run().data) << fault << nth;
      EXPECT_EQ(read_file(folder.dir.path / "PAV.DLY"), clean_run().report) << fault << nth;
      EXPECT_EQ(names_in(folder.dir.path), kJustTheFiles) << fault << nth;
    }
  }
}

// A failed sync of the folder comes after the rename: the new file stands and
// the run goes on as after a written one, but does not end as a success. A
// folder that cannot be synced at all (EINVAL) is no failure.
TEST(OutputFaults, FolderSyncFailureSaysTheNewFileIsInPlace) {
  struct Case {
    const char* fault;
    int nth;
    int status;
    const char* line;
  };
  for (const Case& c :
       {Case{"dirsync:5", 1, 3, "Error 5 syncing the folder of pav.dat: Input/output error\n\n"},
        Case{"dirsync:5", 2, 5, "Error 5 syncing the folder of PAV.DLY: Input/output error\n\n"},
        Case{"dirsync:22", 1, 0, ""}, Case{"dirsync:22", 2, 0, ""}}) {
    for (bool named : {false, true}) {
      const RunFolder folder;
      const ChildRun run = folder.run({.env = fault_env(c.fault, c.nth, named)});
      const std::string where = c.fault + std::to_string(c.nth) + (named ? " named" : "");
      EXPECT_EQ(run.status, c.status) << where;
      EXPECT_EQ(run.out, clean_run().output + c.line) << where;
      EXPECT_EQ(read_file(folder.dir.path / "pav.dat"), clean_run().data) << where;
      EXPECT_EQ(read_file(folder.dir.path / "PAV.DLY"), clean_run().report) << where;
      EXPECT_EQ(names_in(folder.dir.path), kJustTheFiles) << where;
    }
  }
}

// The sanitizers' runtimes catch the signals of faults themselves; told not
// to, they leave them to the program, as a build without them does.
ChildOptions without_sanitizer_handlers(ChildOptions options) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                        ":verify_asan_link_order=0:handle_segv=0:handle_sigbus=0:"
                        "handle_sigfpe=0:handle_sigill=0:handle_abort=0:disable_coredump=0");
  const char* tsan = std::getenv("TSAN_OPTIONS");
  options.env.push_back(std::string("TSAN_OPTIONS=") + (tsan != nullptr ? tsan : "") +
                        " handle_segv=0 handle_sigbus=0 handle_sigfpe=0 handle_sigill=0"
                        " handle_abort=0 disable_coredump=0");
  return options;
}

// Every signal whose default action ends the program: those of users, limits
// and timers, those of faults, the rarer ones and the real-time signals.
std::vector<int> ending_signals() {
  std::vector<int> signals = {SIGINT,  SIGTERM,   SIGHUP,  SIGPIPE, SIGXFSZ, SIGXCPU,
                              SIGQUIT, SIGALRM,   SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2,
                              SIGABRT, SIGBUS,    SIGFPE,  SIGILL,  SIGSEGV, SIGSYS,
                              SIGTRAP, SIGSTKFLT, SIGIO,   SIGPWR};
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    signals.push_back(signal_number);
  }
  return signals;
}

// Each signal whose default action ends the program, when it comes while a
// named temporary file exists, removes it and ends the run by that signal.
// An unnamed file leaves nothing even after SIGKILL.
TEST(OutputFaults, SignalWhileTheTemporaryFileExists) {
  struct Case {
    int signal_number;
    bool named;
  };
  std::vector<Case> cases = {{SIGKILL, false}, {SIGTERM, false}};
  for (int signal_number : ending_signals()) cases.push_back({signal_number, true});
  for (const Case& c : cases) {
    for (int nth : {1, 2}) {
      const RunFolder folder;
      const ChildRun run = folder.run(without_sanitizer_handlers(
          {.env = fault_env("signal:" + std::to_string(c.signal_number), nth, c.named)}));
      const std::string where = std::to_string(c.signal_number) + " " + std::to_string(nth);
      EXPECT_EQ(run.signal, c.signal_number) << where;
      EXPECT_EQ(read_file(folder.dir.path / "pav.dat"), nth == 1 ? kEarlierData : clean_run().data)
          << where;
      EXPECT_EQ(read_file(folder.dir.path / "PAV.DLY"), kEarlierReport) << where;
      EXPECT_EQ(names_in(folder.dir.path), kJustTheFiles) << where;
    }
  }
}

// A signal that dumps a core still dumps it once the file is removed.
TEST(OutputFaults, SignalThatDumpsACoreStillDumpsIt) {
  if (read_file("/proc/sys/kernel/core_pattern") != "core\n") {
    GTEST_SKIP() << "cores are not written to the working folder here";
  }
  for (int signal_number : {SIGQUIT, SIGABRT, SIGSEGV}) {
    const RunFolder folder;
    ChildOptions options = without_sanitizer_handlers(
        {.env = fault_env("signal:" + std::to_string(signal_number), 1, true)});
    options.dump_core = true;
    const ChildRun run = folder.run(options);
    EXPECT_EQ(run.signal, signal_number);
    EXPECT_TRUE(run.core_dumped) << signal_number;
    EXPECT_EQ(read_file(folder.dir.path / "pav.dat"), kEarlierData);
    std::vector<std::string> names = names_in(folder.dir.path);
    std::erase_if(names, [](const std::string& name) { return name.starts_with("core"); });
    EXPECT_EQ(names, kJustTheFiles) << signal_number;
  }
}

// A signal that comes while the finished file is named and put in place is
// held back until the file is in place; then it ends the run as it would
// have, and no temporary name is left.
TEST(OutputFaults, SignalWhileTheFileIsNamed) {
  for (int signal_number : {SIGTERM, SIGINT, SIGUSR1, SIGRTMIN}) {
    for (int nth : {1, 2}) {
      const RunFolder folder;
      const ChildRun run =
          folder.run({.env = fault_env("linksignal:" + std::to_string(signal_number), nth)});
      const std::string where = std::to_string(signal_number) + " " + std::to_string(nth);
      EXPECT_EQ(run.signal, signal_number) << where;
      EXPECT_EQ(read_file(folder.dir.path / "pav.dat"), clean_run().data) << where;
      EXPECT_EQ(read_file(folder.dir.path / "PAV.DLY"), nth == 1 ? kEarlierReport : clean_run().report)
          << where;
      EXPECT_EQ(names_in(folder.dir.path), kJustTheFiles) << where;
    }
  }
}

// The names of the temporary files in the folder.
std::vector<std::string> temporary_names_in(const fs::path& folder) {
  std::vector<std::string> names = names_in(folder);
  std::erase_if(names, [](const std::string& name) { return !name.starts_with(".pav-"); });
  return names;
}

// A run stopped while its temporary file has a name is alive: stopped as it
// writes its named temporary file, or in the instant between naming its
// unnamed one and putting it in place. Another run in the folder keeps that
// file, and the stopped run, continued, puts it in place. Killed instead, it
// is dead, and the next run removes its file, as it removes an empty one left
// by a run killed the moment it made it.
TEST(OutputFaults, ALiveRunsFileStaysAndADeadRunsGoes) {
  const struct {
    const char* step;
    bool named;
  } stops[] = {{"signal:", true}, {"linkedsignal:", false}};
  for (const auto& stop : stops) {
    for (bool killed : {false, true}) {
      const RunFolder folder;
      const fs::path& d = folder.dir.path;
      const pid_t stopped = start_child(
          d, PAV_BINARY, {"-l", "test.log"},
          {.env = fault_env(stop.step + std::to_string(SIGSTOP), 1, stop.named)});
      ASSERT_EQ(wait_child(stopped, true).status, -1) << stop.step;
      const std::vector<std::string> left = temporary_names_in(d);
      ASSERT_EQ(left.size(), 1u) << stop.step;
      if (killed) {
        ::kill(stopped, SIGKILL);
        EXPECT_EQ(wait_child(stopped).signal, SIGKILL);
        EXPECT_EQ(temporary_names_in(d), left);
        write_file(d / ".pav-Empty0.tmp", "");
      }
      ASSERT_EQ(folder.run().status, 0) << stop.step << killed;
      EXPECT_EQ(temporary_names_in(d), killed ? std::vector<std::string>{} : left)
          << stop.step << killed;
      if (!killed) {
        ::kill(stopped, SIGCONT);
        EXPECT_EQ(wait_child(stopped).status, 0) << stop.step;
      }
      EXPECT_EQ(read_file(d / "pav.dat"), clean_run().data) << stop.step << killed;
      EXPECT_EQ(names_in(d), kJustTheFiles) << stop.step << killed;
    }
  }
}

// A run whose new temporary file another run takes for a dead run's, before
// the lock that says it is alive, leaves it to that run and makes another,
// whether that run still holds the file or is done with it.
TEST(OutputFaults, ATemporaryFileTakenBeforeItIsLockedIsMadeAgain) {
  for (const char* fault : {"taken:1", "taken:0"}) {
    for (int nth : {1, 2}) {
      const RunFolder folder;
      const ChildRun run = folder.run({.env = fault_env(fault, nth, true)});
      const std::string where = fault + std::to_string(nth);
      EXPECT_EQ(run.status, 0) << where;
      EXPECT_EQ(run.out, clean_run().output) << where;
      EXPECT_EQ(read_file(folder.dir.path / "pav.dat"), clean_run().data) << where;
      EXPECT_EQ(read_file(folder.dir.path / "PAV.DLY"), clean_run().report) << where;
      EXPECT_EQ(names_in(folder.dir.path), kJustTheFiles) << where;
    }
  }
}

// A new temporary file that cannot be looked at once made is a failed open of
// it: the run removes it and makes another, and ends as a clean run.
TEST(OutputFaults, ATemporaryFileThatCannotBeLookedAtIsMadeAgain) {
  for (bool named : {false, true}) {
    for (int nth : {1, 2}) {
      const RunFolder folder;
      const ChildRun run = folder.run({.env = fault_env("fstat:5", nth, named)});
      const std::string where = std::to_string(nth) + (named ? " named" : "");
      EXPECT_EQ(run.status, 0) << where;
      EXPECT_EQ(run.out, clean_run().output) << where;
      EXPECT_EQ(read_file(folder.dir.path / "pav.dat"), clean_run().data) << where;
      EXPECT_EQ(read_file(folder.dir.path / "PAV.DLY"), clean_run().report) << where;
      EXPECT_EQ(names_in(folder.dir.path), kJustTheFiles) << where;
    }
  }
}

// Runs killed by SIGKILL at moments spread over a whole run: each file is the
// earlier one or the new one, whole. A run killed in the instant between
// naming its new file and the rename leaves the temporary name, which the
// next run removes.
TEST(OutputFaults, KilledAtAnyMoment) {
  const RunFolder folder;
  const fs::path& d = folder.dir.path;
  std::string log;
  for (int i = 0; log.size() < 2 * 1024 * 1024; ++i) {
    log += log_line("01 Jan 00:00:00", "Processing node 1:2/" + std::to_string(i % 5000));
    log += log_line("01 Jan 00:00:01", "Busy");
    log += log_line("01 Jan 00:00:02", "End of connection attempt");
  }
  write_file(d / "test.log", log);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(folder.run().status, 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::string data = read_file(d / "pav.dat");
  const std::string report = read_file(d / "PAV.DLY");
  for (int step = 1; step <= 6; ++step) {
    write_file(d / "pav.dat", kEarlierData);
    write_file(d / "PAV.DLY", kEarlierReport);
    const std::string command = "cd '" + d.string() + "' && timeout -s KILL " +
                                std::to_string(seconds * step / 6) + " '" PAV_BINARY
                                "' -l test.log > /dev/null";
    [[maybe_unused]] const int ignored = std::system(command.c_str());
    const std::string got_data = read_file(d / "pav.dat");
    const std::string got_report = read_file(d / "PAV.DLY");
    EXPECT_TRUE(got_data == kEarlierData || got_data == data) << step;
    EXPECT_TRUE(got_report == kEarlierReport || got_report == report) << step;
  }
  ASSERT_EQ(folder.run().status, 0);
  EXPECT_EQ(names_in(d), kJustTheFiles);
}

// Standard output that cannot be written: both files are written as usual,
// one line on standard error says so, and the status is 6 where it would
// have been 0; a failure of a file keeps its own status.
TEST(OutputFaults, StandardOutputThatCannotBeWritten) {
  {
    const RunFolder folder;
    const ChildRun run = folder.run({.env = fault_env("stdout:28")});
    EXPECT_EQ(run.status, 6);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "pav: standard output: No space left on device\n");
    EXPECT_EQ(read_file(folder.dir.path / "pav.dat"), clean_run().data);
    EXPECT_EQ(read_file(folder.dir.path / "PAV.DLY"), clean_run().report);
    EXPECT_EQ(names_in(folder.dir.path), kJustTheFiles);
  }
  {
    const RunFolder folder;
    fs::remove(folder.dir.path / "PAV.DLY");
    fs::create_directory(folder.dir.path / "PAV.DLY");
    const ChildRun run = folder.run({.env = fault_env("stdout:5")});
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.err, "pav: standard output: Input/output error\n");
  }
}

// A write that takes no byte makes no progress and never will: each side
// calls it a full disk, for pav's files and standard output and for
// pav-export's standard output, rather than trying for ever.
TEST(OutputFaults, WritesThatTakeNothingAreAFullDisk) {
  for (bool named : {false, true}) {
    const RunFolder folder;
    const ChildRun run = folder.run({.env = fault_env("zero:0", 1, named)});
    EXPECT_EQ(run.status, 3) << named;
    EXPECT_EQ(run.out, clean_run().output + "Error 28 writing pav.dat: No space left on device\n\n")
        << named;
    EXPECT_EQ(read_file(folder.dir.path / "pav.dat"), kEarlierData) << named;
    EXPECT_EQ(names_in(folder.dir.path), kJustTheFiles) << named;
  }
  const RunFolder folder;
  const ChildRun run = folder.run({.env = fault_env("stdoutzero:0")});
  EXPECT_EQ(run.status, 6);
  EXPECT_EQ(run.err, "pav: standard output: No space left on device\n");
  EXPECT_EQ(read_file(folder.dir.path / "pav.dat"), clean_run().data);
  // A write that spins would never end: the run is given a minute.
  const ChildRun export_run = run_child(
      folder.dir.path, "/usr/bin/timeout", {"60", PAV_EXPORT_BINARY, "pav.dat"},
      {.env = fault_env("stdoutzero:0")});
  EXPECT_EQ(export_run.status, 1);
  EXPECT_EQ(export_run.err, "pav-export: cannot write standard output: No space left on device\n");
}

// Memory that cannot be had, from the first large allocation on or later,
// with the log read from a file, from a pipe and gzip'd, by one thread or many: the
// run either writes what a clean run writes, on fewer threads, or ends with
// the read error's line for ENOMEM and status 3, the earlier files left as
// they were, and pav-export either exports or says it is out of memory.
// Never an abort.
TEST(OutputFaults, MemoryThatCannotBeHad) {
  const RunFolder folder;
  const fs::path& d = folder.dir.path;
  ASSERT_NO_FATAL_FAILURE(write_sample_logs(d, 3 * 1024 * 1024));
  const ChildRun clean = folder.run();
  ASSERT_EQ(clean.status, 0);
  const std::vector<std::string> files_and_gzip = {"PAV.DLY", "pav.dat", "test.log", "test.log.gz"};
  const std::string data = read_file(d / "pav.dat");
  const std::string report = read_file(d / "PAV.DLY");
  const std::string read_error = "fgets error (12): Cannot allocate memory\n\n";
  int failed_runs = 0;
  for (const char* threads : {"1", "3", "16"}) {
    for (const char* source : {"test.log", "-", "test.log.gz"}) {
      for (int allocations : {0, 1, 2, 4, 40}) {
        write_file(d / "pav.dat", kEarlierData);
        write_file(d / "PAV.DLY", kEarlierReport);
        ChildOptions options{.env = fault_env("alloc:" + std::to_string(allocations))};
        options.env.push_back(std::string("PAV_THREADS=") + threads);
        const std::string command =
            std::string("exec '" PAV_BINARY "' -l ") + source + " < test.log";
        const ChildRun run = run_child(d, "/bin/sh", {"-c", command}, options);
        const std::string where =
            std::string(threads) + " " + source + " " + std::to_string(allocations);
        if (run.status == 0) {
          EXPECT_EQ(run.out, clean.out) << where;
          EXPECT_EQ(read_file(d / "pav.dat"), data) << where;
          EXPECT_EQ(read_file(d / "PAV.DLY"), report) << where;
        } else {
          ++failed_runs;
          EXPECT_EQ(run.status, 3) << where << run.err;
          EXPECT_NE(run.out.find(read_error), std::string::npos) << where << run.out;
          EXPECT_EQ(read_file(d / "pav.dat"), kEarlierData) << where;
          EXPECT_EQ(read_file(d / "PAV.DLY"), kEarlierReport) << where;
        }
        EXPECT_EQ(names_in(d), files_and_gzip) << where;
      }
    }
  }
  EXPECT_GT(failed_runs, 0);
  fs::remove(d / "test.log.gz");
  std::string records;
  for (int node = 0; node < 5000; ++node) {
    CallRecord record = make_call(1, 2, node, {0, 1, 9, 0, 0}, {0, 1, 9, 0, 10}, 2);
    record.count = 1;
    records += record_bytes(record);
  }
  write_file(d / "pav.dat", records);
  const ChildRun csv = run_child(d, PAV_EXPORT_BINARY, {});
  ASSERT_EQ(csv.status, 0) << csv.err;
  ASSERT_GT(csv.out.size(), 128u * 1024);
  int out_of_memory = 0;
  for (const char* format : {"csv", "html"}) {
    for (int allocations : {0, 1, 2, 4, 40}) {
      write_file(d / "out.txt", kEarlierReport);
      const ChildRun run =
          run_child(d, PAV_EXPORT_BINARY, {std::string("--format=") + format, "-o", "out.txt"},
                    {.env = fault_env("alloc:" + std::to_string(allocations))});
      const std::string where = format + std::to_string(allocations);
      if (run.status == 0) {
        EXPECT_NE(read_file(d / "out.txt"), kEarlierReport) << where;
      } else {
        ++out_of_memory;
        EXPECT_EQ(run.status, 1) << where;
        EXPECT_EQ(run.err, "pav-export: out of memory\n") << where;
        EXPECT_EQ(read_file(d / "out.txt"), kEarlierReport) << where;
      }
      EXPECT_EQ(names_in(d), (std::vector<std::string>{"PAV.DLY", "out.txt", "pav.dat",
                                                       "test.log"}))
          << where;
    }
  }
  EXPECT_GT(out_of_memory, 0);
}

// The runs of one failed allocation: the large allocation that K came before
// fails and every other succeeds, for every K from 0 until one past the run's
// last large allocation, by one thread and many, with the log read from a
// file, from a pipe and gzip'd, and pav-export's: each run writes what a
// clean run writes or ends with its out-of-memory failure, the earlier files
// left, and never crashes.
TEST(OutputFaults, EachSingleAllocationThatFails) {
  const RunFolder folder;
  const fs::path& d = folder.dir.path;
  ASSERT_NO_FATAL_FAILURE(write_sample_logs(d, 1024 * 1024));
  const ChildRun clean = folder.run();
  ASSERT_EQ(clean.status, 0);
  const std::string data = read_file(d / "pav.dat");
  const std::string report = read_file(d / "PAV.DLY");
  const fs::path fired = d / "fired";
  // The run with the allocation that k came before failing; false once the
  // run has no such allocation.
  const auto run_failing = [&](int k, const std::string& program,
                               const std::vector<std::string>& arguments,
                               const std::string& threads, ChildRun& run) {
    fs::remove(fired);
    ChildOptions options{.env = fault_env("allocone:" + std::to_string(k))};
    options.env.push_back("PAV_FAULT_FIRED=" + fired.string());
    options.env.push_back("PAV_THREADS=" + threads);
    run = run_child(d, program, arguments, options);
    const bool had_it = fs::exists(fired);
    fs::remove(fired);
    return had_it;
  };
  constexpr int kMostAllocations = 300;
  int failed_runs = 0;
  for (const char* threads : {"1", "4"}) {
    for (const char* source : {"test.log", "-", "test.log.gz"}) {
      const std::string command = std::string("exec '" PAV_BINARY "' -l ") + source + " < test.log";
      int k = 0;
      for (; k < kMostAllocations; ++k) {
        write_file(d / "pav.dat", kEarlierData);
        write_file(d / "PAV.DLY", kEarlierReport);
        ChildRun run;
        const bool had_it = run_failing(k, "/bin/sh", {"-c", command}, threads, run);
        const std::string where = std::string(threads) + " " + source + " " + std::to_string(k);
        EXPECT_EQ(run.signal, 0) << where;
        // Memory for reading the log is a read error; the buffer of an
        // output file is that file's failed open.
        const bool read_failed =
            run.out.find("fgets error (12): Cannot allocate memory\n\n") != std::string::npos;
        const bool data_failed =
            run.out.ends_with("Error 12 opening pav.dat: Cannot allocate memory\n\n");
        const bool report_failed =
            run.out.ends_with("Error 12 opening PAV.DLY: Cannot allocate memory\n\n");
        if (run.status == 0) {
          EXPECT_EQ(run.out, clean.out) << where;
        } else {
          ++failed_runs;
          EXPECT_EQ(run.status, report_failed ? 5 : 3) << where << run.err;
          EXPECT_TRUE(read_failed || data_failed || report_failed) << where << run.out;
        }
        EXPECT_EQ(read_file(d / "pav.dat"),
                  run.status == 0 || report_failed ? data : kEarlierData) << where;
        EXPECT_EQ(read_file(d / "PAV.DLY"), run.status == 0 ? report : kEarlierReport) << where;
        EXPECT_EQ(names_in(d), (std::vector<std::string>{"PAV.DLY", "pav.dat", "test.log",
                                                         "test.log.gz"}))
            << where;
        if (!had_it) break;
      }
      EXPECT_LT(k, kMostAllocations) << threads << source;
    }
  }
  EXPECT_GT(failed_runs, 0);
  for (const char* format : {"csv", "html"}) {
    int k = 0;
    for (; k < kMostAllocations; ++k) {
      write_file(d / "out.txt", kEarlierReport);
      ChildRun run;
      const bool had_it = run_failing(
          k, PAV_EXPORT_BINARY, {std::string("--format=") + format, "-o", "out.txt"}, "1", run);
      const std::string where = format + std::to_string(k);
      EXPECT_EQ(run.signal, 0) << where;
      if (run.status == 0) {
        EXPECT_NE(read_file(d / "out.txt"), kEarlierReport) << where;
      } else {
        EXPECT_EQ(run.status, 1) << where;
        EXPECT_EQ(run.err, "pav-export: out of memory\n") << where;
        EXPECT_EQ(read_file(d / "out.txt"), kEarlierReport) << where;
      }
      fs::remove(d / "out.txt");
      if (!had_it) break;
    }
    EXPECT_LT(k, kMostAllocations) << format;
  }
}

TEST(OutputFaults, TargetsThatAreDirectoriesOrAFullDevice) {
  if (full_device(ScratchDir().path) == "/dev/full") GTEST_SKIP() << kNeedsADeviceNode;
  struct Case {
    const char* target;
    bool link_to_full;
    int status;
    std::string error_line;
  };
  for (const Case& c : {Case{"pav.dat", false, 3, "Error 21 opening pav.dat: Is a directory\n\n"},
                        Case{"PAV.DLY", false, 5, "Error 21 opening PAV.DLY: Is a directory\n\n"},
                        Case{"pav.dat", true, 3,
                             "Error 28 writing pav.dat: No space left on device\n\n"},
                        Case{"PAV.DLY", true, 5,
                             "Error 28 writing PAV.DLY: No space left on device\n\n"}}) {
    const RunFolder folder;
    const fs::path target = folder.dir.path / c.target;
    fs::remove(target);
    if (c.link_to_full) {
      fs::create_symlink(full_device(folder.dir.path), target);
    } else {
      fs::create_directory(target);
    }
    const ChildRun run = folder.run();
    EXPECT_EQ(run.status, c.status) << c.target;
    const std::string& tail = c.error_line;
    ASSERT_GE(run.out.size(), tail.size());
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail) << c.target;
    EXPECT_EQ(run.out.find("Error"), run.out.size() - tail.size()) << "one error line";
    const bool data_is_target = std::string(c.target) == "pav.dat";
    if (data_is_target) {
      EXPECT_EQ(read_file(folder.dir.path / "PAV.DLY"), kEarlierReport);
    } else {
      EXPECT_EQ(read_file(folder.dir.path / "pav.dat"), clean_run().data);
    }
    EXPECT_EQ(c.link_to_full ? fs::is_symlink(target) : fs::is_directory(target), true);
    std::vector<std::string> names = kJustTheFiles;
    if (c.link_to_full) names.insert(names.begin() + 1, "full");
    EXPECT_EQ(names_in(folder.dir.path), names);
    EXPECT_EQ(fs::is_character_file(folder.dir.path / "full"), c.link_to_full);
  }
}

// A log of more attempts than the table holds: the table is full.
std::string full_table_log() {
  std::string log = log_line("01 Jan 00:00:00", "begin");
  for (int i = 0; i < 32768; ++i) {
    log += log_line("01 Jan 00:00:01", "Processing node 1:2/" + std::to_string(i % 7));
    log += log_line("01 Jan 00:00:02", "Busy");
    log += log_line("01 Jan 00:00:03", "End of connection attempt");
  }
  return log;
}

// A full table whose report cannot be written still says the table was full.
TEST(OutputFaults, FullTableAndUnwrittenReportEndWithFive) {
  ScratchDir dir;
  write_file(dir.path / "big.log", full_table_log());
  fs::create_directory(dir.path / "PAV.DLY");
  const ChildRun run = run_child(dir.path, PAV_BINARY, {"-l", "big.log"});
  EXPECT_EQ(run.status, 5);
  EXPECT_NE(run.out.find("Call table full: 1 outbound calls not counted\n"), std::string::npos);
  EXPECT_NE(run.out.find("Error 21 opening PAV.DLY: Is a directory\n\n"), std::string::npos);
}

// A full table with standard output on a full disk ends with 6: the lost
// lines say more than the full table, which they would have told of.
TEST(OutputFaults, FullTableAndUnwrittenOutputEndWithSix) {
  ScratchDir dir;
  write_file(dir.path / "big.log", full_table_log());
  const ChildRun full = run_child(dir.path, PAV_BINARY, {"-l", "big.log"});
  ASSERT_EQ(full.status, 4);
  const std::string data = read_file(dir.path / "pav.dat");
  const std::string report = read_file(dir.path / "PAV.DLY");
  fs::remove(dir.path / "pav.dat");
  fs::remove(dir.path / "PAV.DLY");
  const ChildRun run =
      run_child(dir.path, "/bin/sh", {"-c", "exec '" PAV_BINARY "' -l big.log > /dev/full"});
  EXPECT_EQ(run.status, 6);
  EXPECT_EQ(run.err, "pav: standard output: No space left on device\n");
  EXPECT_EQ(read_file(dir.path / "pav.dat"), data);
  EXPECT_EQ(read_file(dir.path / "PAV.DLY"), report);
}

TEST(OutputFiles, LinksStayLinksAndTheirFinalTargetIsReplaced) {
  const RunFolder folder;
  const fs::path& d = folder.dir.path;
  fs::create_directory(d / "data");
  write_file(d / "data" / "real.dat", kEarlierData);
  fs::create_symlink("real.dat", d / "data" / "link.dat");  // relative to its own folder
  fs::remove(d / "pav.dat");
  fs::create_symlink("data/link.dat", d / "pav.dat");
  fs::remove(d / "PAV.DLY");
  fs::create_symlink("missing.dly", d / "PAV.DLY");  // a dangling link creates its target
  const ChildRun run = folder.run();
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(fs::is_symlink(d / "pav.dat"));
  EXPECT_TRUE(fs::is_symlink(d / "data" / "link.dat"));
  EXPECT_EQ(read_file(d / "data" / "real.dat"), clean_run().data);
  EXPECT_TRUE(fs::is_symlink(d / "PAV.DLY"));
  EXPECT_EQ(read_file(d / "missing.dly"), clean_run().report);
  EXPECT_EQ(names_in(d), (std::vector<std::string>{"PAV.DLY", "data", "missing.dly", "pav.dat",
                                                   "test.log"}));
  EXPECT_EQ(names_in(d / "data"), (std::vector<std::string>{"link.dat", "real.dat"}));
}

mode_t mode_of(const fs::path& file) {
  struct stat status {};
  ::stat(file.c_str(), &status);
  return status.st_mode & 07777;
}

TEST(OutputFiles, ModesAreKeptAndNewFilesFollowTheUmask) {
  const RunFolder folder;
  const fs::path& d = folder.dir.path;
  ::chmod((d / "pav.dat").c_str(), 0600);
  ::chmod((d / "PAV.DLY").c_str(), 0444);
  ChildRun run = folder.run({.umask = 0});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(mode_of(d / "pav.dat"), 0600u);
  EXPECT_EQ(mode_of(d / "PAV.DLY"), 0444u);
  EXPECT_EQ(read_file(d / "PAV.DLY"), clean_run().report);
  fs::remove(d / "pav.dat");
  fs::remove(d / "PAV.DLY");
  run = folder.run({.umask = 027});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(mode_of(d / "pav.dat"), 0640u);
  EXPECT_EQ(mode_of(d / "PAV.DLY"), 0640u);
}

// A file system mounted on a new folder, unmounted when the object goes.
struct Mount {
  fs::path point;
  bool mounted = false;
  explicit Mount(const fs::path& at) : point(at) { fs::create_directory(point); }
  ~Mount() {
    if (mounted) ::umount2(point.c_str(), MNT_DETACH);
  }
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
};

bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

#define SKIP_UNLESS_MOUNTED(ok)                                                    \
  if (!(ok)) {                                                                     \
    if (in_ci()) FAIL() << "cannot mount: " << std::strerror(errno);               \
    GTEST_SKIP() << "needs to mount a file system (root in a container that may)"; \
  }

TEST(OutputFaults, FullDisk) {
  ScratchDir dir;
  write_file(dir.path / "test.log", read_fixture("report_example.log"));
  Mount disk(dir.path / "disk");
  disk.mounted = ::mount("tmpfs", disk.point.c_str(), "tmpfs", 0, "size=64k") == 0;
  SKIP_UNLESS_MOUNTED(disk.mounted);
  write_file(disk.point / "pav.dat", kEarlierData);
  write_file(disk.point / "PAV.DLY", kEarlierReport);
  write_file(disk.point / "filler", std::string(128 * 1024, 'x'));  // cut at the size
  const ChildRun run = run_child(disk.point, PAV_BINARY, {"-l", "../test.log"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, clean_run().output + "Error 28 writing pav.dat: No space left on device\n\n");
  EXPECT_EQ(read_file(disk.point / "pav.dat"), kEarlierData);
  EXPECT_EQ(read_file(disk.point / "PAV.DLY"), kEarlierReport);
  EXPECT_EQ(names_in(disk.point), (std::vector<std::string>{"PAV.DLY", "filler", "pav.dat"}));
}

TEST(OutputFaults, ReadOnlyFolder) {
  const RunFolder folder;
  const fs::path& d = folder.dir.path;
  Mount view(d / "ro");
  view.mounted = ::mount(d.c_str(), view.point.c_str(), nullptr, MS_BIND, nullptr) == 0;
  const bool read_only =
      view.mounted && ::mount(nullptr, view.point.c_str(), nullptr,
                              MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  SKIP_UNLESS_MOUNTED(read_only);
  const ChildRun run = run_child(view.point, PAV_BINARY, {"-l", "test.log"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, clean_run().output.substr(0, clean_run().output.find("Merging")) +
                         "Error 30 opening pav.dat: Read-only file system\n\n");
  EXPECT_EQ(read_file(d / "pav.dat"), kEarlierData);
  EXPECT_EQ(read_file(d / "PAV.DLY"), kEarlierReport);
  EXPECT_EQ(names_in(d), (std::vector<std::string>{"PAV.DLY", "pav.dat", "ro", "test.log"}));
}

// Two runs in one folder at once leave each file whole from one of them.
TEST(OutputFiles, TwoRunsAtOnceLeaveWholeFiles) {
  ScratchDir one;
  ScratchDir two;
  std::string first_log = read_fixture("report_example.log");
  std::string second_log;
  const std::string sample = read_file(fs::path(PAV_FIXTURES) / ".." / ".." / "examples" /
                                       "sample.log");
  for (int i = 0; i < 300; ++i) second_log += sample;
  write_file(one.path / "a.log", first_log);
  write_file(one.path / "b.log", second_log);
  write_file(two.path / "b.log", second_log);
  ASSERT_EQ(run_child(two.path, PAV_BINARY, {"-l", "b.log"}).status, 0);
  const std::string data[2] = {clean_run().data, read_file(two.path / "pav.dat")};
  const std::string report[2] = {clean_run().report, read_file(two.path / "PAV.DLY")};
  for (int round = 0; round < 10; ++round) {
    const std::string command = "cd '" + one.path.string() + "' && { '" PAV_BINARY
                                "' -l a.log & '" PAV_BINARY "' -l b.log & wait; } >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string d = read_file(one.path / "pav.dat");
    const std::string r = read_file(one.path / "PAV.DLY");
    EXPECT_TRUE(d == data[0] || d == data[1]) << "round " << round;
    EXPECT_TRUE(r == report[0] || r == report[1]) << "round " << round;
    EXPECT_EQ(names_in(one.path), (std::vector<std::string>{"PAV.DLY", "a.log", "b.log",
                                                            "pav.dat"}));
  }
}

// Two runs started together in an empty folder: both name their new file
// with the target's own name, and the one that comes second finds it made
// and replaces it as any target. Both end as successes, each file whole.
TEST(OutputFiles, TwoRunsStartedTogetherInAnEmptyFolder) {
  const std::string log = read_fixture("report_example.log");
  for (int round = 0; round < 30; ++round) {
    ScratchDir dir;
    write_file(dir.path / "test.log", log);
    const pid_t first = start_child(dir.path, PAV_BINARY, {"-l", "test.log"});
    const pid_t second = start_child(dir.path, PAV_BINARY, {"-l", "test.log"});
    EXPECT_EQ(wait_child(first).status, 0) << "round " << round;
    EXPECT_EQ(wait_child(second).status, 0) << "round " << round;
    EXPECT_EQ(read_file(dir.path / "pav.dat"), clean_run().data) << "round " << round;
    EXPECT_EQ(read_file(dir.path / "PAV.DLY"), clean_run().report) << "round " << round;
    EXPECT_EQ(names_in(dir.path), kJustTheFiles) << "round " << round;
  }
}

}  // namespace
