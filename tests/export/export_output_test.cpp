// pav-export -o on the real binary: standard output, links, modes, FIFOs and
// devices; failures under a file-size limit and at each step of writing,
// and signals, each with its line, the earlier file and no temporary file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child_run.h"
#include "support/fault_modes.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

constexpr char kEarlier[] = "earlier export";

// A folder with a pav.dat from the report example and an earlier out.csv.
struct ExportFolder {
  ScratchDir dir;
  std::string csv;  // the export of the pav.dat to standard output
  ExportFolder() {
    write_file(dir.path / "test.log", read_fixture("report_example.log"));
    EXPECT_EQ(run_child(dir.path, PAV_BINARY, {"-l", "test.log"}).status, 0);
    fs::remove(dir.path / "PAV.DLY");
    fs::remove(dir.path / "test.log");
    csv = run_child(dir.path, PAV_EXPORT_BINARY, {}).out;
    EXPECT_GT(csv.size(), 100u);
    write_file(dir.path / "out.csv", kEarlier);
  }
  ChildRun run(const std::vector<std::string>& arguments, const ChildOptions& options = {}) const {
    return run_child(dir.path, PAV_EXPORT_BINARY, arguments, options);
  }
};

const std::vector<std::string> kJustTheFiles = {"out.csv", "pav.dat"};

struct ExportFault {
  const char* name;
  ChildOptions options;
  std::string error_line;
};

class ExportOutputFault : public testing::TestWithParam<FaultInMode<ExportFault>> {};

TEST_P(ExportOutputFault, SaysWhatFailedAndLeavesTheEarlierFile) {
  const ExportFault& c = GetParam().fault;
  const ExportFolder folder;
  const ChildRun run = folder.run({"-o", "out.csv"}, GetParam().options());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, c.error_line);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(read_file(folder.dir.path / "out.csv"), kEarlier);
  EXPECT_EQ(names_in(folder.dir.path), kJustTheFiles);
}

const char kEio[] = "pav-export: cannot write out.csv: Input/output error\n";

INSTANTIATE_TEST_SUITE_P(
    Faults, ExportOutputFault,
    testing::ValuesIn(in_both_modes<ExportFault>({
        // The limit lets the earlier file be but cuts the new one.
        ExportFault{"FileSizeLimit", {.file_size_limit = 100},
                    "pav-export: cannot write out.csv: File too large\n"},
        ExportFault{"Write", {.env = fault_env("write:5")}, kEio},
        ExportFault{"Sync", {.env = fault_env("fsync:5")}, kEio},
        ExportFault{"Close", {.env = fault_env("close:5")}, kEio},
        ExportFault{"Rename", {.env = fault_env("rename:18")},
                    "pav-export: cannot write out.csv: Invalid cross-device link\n"},
        ExportFault{"StatEveryTime", {.env = fault_env("fstatall:5")}, kEio},
        ExportFault{"Link", {.env = fault_env("link:28")},
                    "pav-export: cannot write out.csv: No space left on device\n"}})));

TEST(ExportOutput, SignalWhileTheTemporaryFileExists) {
  for (int signal_number : {SIGKILL, SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGXCPU, SIGQUIT,
                            SIGALRM, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2}) {
    // Only an unnamed file is left by nothing after SIGKILL.
    const bool named = signal_number != SIGKILL;
    const ExportFolder folder;
    const ChildRun run = folder.run(
        {"-o", "out.csv"}, {.env = fault_env("signal:" + std::to_string(signal_number), 1, named)});
    EXPECT_EQ(run.signal, signal_number);
    EXPECT_EQ(read_file(folder.dir.path / "out.csv"), kEarlier) << signal_number;
    EXPECT_EQ(names_in(folder.dir.path), kJustTheFiles) << signal_number;
  }
}

// A new temporary file that cannot be looked at once made is a failed open of
// it: the export removes it, makes another and ends as a clean one.
TEST(ExportOutput, ATemporaryFileThatCannotBeLookedAtIsMadeAgain) {
  for (bool named : {false, true}) {
    const ExportFolder folder;
    const ChildRun run = folder.run({"-o", "out.csv"}, {.env = fault_env("fstat:5", 1, named)});
    EXPECT_EQ(run.status, 0) << named;
    EXPECT_EQ(run.err, "") << named;
    EXPECT_EQ(read_file(folder.dir.path / "out.csv"), folder.csv) << named;
    EXPECT_EQ(names_in(folder.dir.path), kJustTheFiles) << named;
  }
}

// A failed sync of the folder comes after the rename: the new file is in
// place, and the line says so.
TEST(ExportOutput, FolderSyncFailureSaysTheNewFileIsInPlace) {
  for (bool named : {false, true}) {
    const ExportFolder folder;
    const ChildRun run = folder.run({"-o", "out.csv"}, {.env = fault_env("dirsync:5", 1, named)});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pav-export: cannot sync the folder of out.csv: Input/output error\n");
    EXPECT_EQ(read_file(folder.dir.path / "out.csv"), folder.csv);
    EXPECT_EQ(names_in(folder.dir.path), kJustTheFiles);
  }
}

// /dev/stdout and /dev/fd/N name an open descriptor, which the export writes
// through: a pipe, or a file whose position moves past the export, so the
// lines before and after it stay in order.
TEST(ExportOutput, DevStdoutIsStandardOutput) {
  const ExportFolder folder;
  ChildRun run = folder.run({"-o", "/dev/stdout"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, folder.csv);
  for (const std::string target : {"/dev/stdout", "/dev/fd/1", "/dev/fd/3"}) {
    const std::string command = "cd '" + folder.dir.path.string() + "' && { echo first; '" +
                                PAV_EXPORT_BINARY + "' -o " + target +
                                " 3>&1; echo last; } > all.csv";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(read_file(folder.dir.path / "all.csv"), "first\n" + folder.csv + "last\n")
        << target;
  }
  EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
}

// A file under /dev/ that is no descriptor's name, such as one in the
// folder of shared memory, is a file: its extension picks the format, and it
// is replaced whole.
TEST(ExportOutput, AFileUnderDevIsWrittenByItsExtension) {
  const fs::path shared = "/dev/shm";
  if (!fs::is_directory(shared)) GTEST_SKIP() << "no " << shared;
  const ExportFolder folder;
  const fs::path page = shared / ("pav-export-test-" + std::to_string(::getpid()) + ".html");
  for (int run_number = 0; run_number < 2; ++run_number) {  // made, then replaced
    const ChildRun run = folder.run({"-o", page.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(page).rfind("<!DOCTYPE html>", 0), 0u) << read_file(page).substr(0, 40);
  }
  fs::remove(page);
}

mode_t mode_of(const fs::path& file) {
  struct stat status {};
  ::stat(file.c_str(), &status);
  return status.st_mode & 07777;
}

TEST(ExportOutput, LinksModesAndLongNames) {
  const ExportFolder folder;
  const fs::path& d = folder.dir.path;
  fs::create_directory(d / "kept");
  write_file(d / "kept" / "real.csv", kEarlier);
  ::chmod((d / "kept" / "real.csv").c_str(), 0600);
  fs::create_symlink("kept/real.csv", d / "link.csv");
  ChildRun run = folder.run({"-o", "link.csv"}, {.umask = 0});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(fs::is_symlink(d / "link.csv"));
  EXPECT_EQ(read_file(d / "kept" / "real.csv"), folder.csv);
  EXPECT_EQ(mode_of(d / "kept" / "real.csv"), 0600u);
  EXPECT_EQ(names_in(d / "kept"), std::vector<std::string>{"real.csv"});
  ::chmod((d / "out.csv").c_str(), 0444);
  run = folder.run({"-o", "out.csv"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(mode_of(d / "out.csv"), 0444u);
  EXPECT_EQ(read_file(d / "out.csv"), folder.csv);
  // A name of 250 bytes, near the longest a folder takes, leaves room for no suffix.
  const std::string long_name = std::string(246, 'n') + ".csv";
  run = folder.run({"-o", long_name}, {.umask = 077});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(d / long_name), folder.csv);
  EXPECT_EQ(mode_of(d / long_name), 0600u);
}

TEST(ExportOutput, FifosAndDevicesAreWrittenInPlace) {
  const ExportFolder folder;
  const fs::path& d = folder.dir.path;
  ASSERT_EQ(::mkfifo((d / "pipe.csv").c_str(), 0600), 0);
  const std::string command = "cd '" + d.string() + "' && { timeout 20 cat pipe.csv > got.csv & '" +
                              PAV_EXPORT_BINARY + "' -o pipe.csv; wait; }";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(read_file(d / "got.csv"), folder.csv);
  EXPECT_TRUE(fs::is_fifo(d / "pipe.csv"));
  // A pipe's name needs no extension: it takes CSV. A folder's does.
  ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0);
  const std::string unnamed = "cd '" + d.string() + "' && { timeout 20 cat pipe > got.txt & '" +
                              PAV_EXPORT_BINARY + "' -o pipe; wait; }";
  EXPECT_EQ(std::system(unnamed.c_str()), 0);
  EXPECT_EQ(read_file(d / "got.txt"), folder.csv);
  fs::create_directory(d / "out");
  const ChildRun into_folder = folder.run({"-o", "out"});
  EXPECT_EQ(into_folder.status, 2);
  EXPECT_EQ(into_folder.err.substr(0, into_folder.err.find('\n')),
            "pav-export: cannot tell the format of out; give --format");
  if (::mknod((d / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "needs to make a device node (root)";
  }
  fs::create_symlink("full", d / "full.csv");
  const ChildRun run = folder.run({"-o", "full.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "pav-export: cannot write full.csv: No space left on device\n");
  EXPECT_TRUE(fs::is_symlink(d / "full.csv"));
  EXPECT_TRUE(fs::is_character_file(d / "full"));
}

}  // namespace
