// The way out of both programs: OutputFile, which writes a whole output to a
// file or to standard output, and StandardOutput, which buffers standard
// output, on a file system in memory whose steps fail where a case says.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "platform/standard_output.h"
#include "support/error_number.h"
#include "support/memory_file_system.h"

namespace {

// Where a step fails, and with which errno; 0 for no failure.
struct Failures {
  int open = 0;
  int write = 0;    // every write to a new file
  int commit = 0;
  int sync = 0;     // the folder's sync after a commit that put the file in place
  int standard_output = 0;    // writes to standard output from the failing_write-th on
  int failing_write = 1;      // counted from 1
  int finish = 0;
};

// Files in memory, with the failures asked for, and every write to standard
// output kept apart, so that a test sees where the bytes were cut.
class FailingFiles final : public FileSystem {
 public:
  MemoryFileSystem memory;
  Failures fail;
  bool terminal = false;
  std::vector<std::string> output_writes;  // the bytes of each write that succeeded
  int output_calls = 0;                    // every write tried, failed or not
  int finishes = 0;

  std::string output() const {
    std::string bytes;
    for (const std::string& write : output_writes) bytes += write;
    return bytes;
  }

  Opened<InputFile> open_for_reading(const char* name) override {
    return memory.open_for_reading(name);
  }
  Opened<ReplacementFile> open_replacement(const char* name) override;
  std::optional<FileStatus> status(const char* name) override { return memory.status(name); }
  IoResult remove(const char* name) override { return memory.remove(name); }
  IoResult link_new(const char* from, const char* to) override { return memory.link_new(from, to); }
  std::optional<FileStatus> standard_output_status() override { return FileStatus{}; }
  bool standard_output_is_terminal() override { return terminal; }
  IoResult write_standard_output(const char* data, std::size_t size) override {
    if (++output_calls >= fail.failing_write && fail.standard_output != 0) {
      return failed_step(IoOperation::kWrite, fail.standard_output);
    }
    output_writes.emplace_back(data, size);
    return std::nullopt;
  }
  IoResult finish_standard_output() override {
    ++finishes;
    return failed_step(IoOperation::kWrite, fail.finish);
  }
};

// A new file in memory whose write, commit or folder sync fails as asked.
class FailingReplacement final : public ReplacementFile {
 public:
  FailingReplacement(std::unique_ptr<ReplacementFile> file, const Failures& fail)
      : file_(std::move(file)), fail_(fail) {}
  IoResult write(const void* data, std::size_t size) override {
    return fail_.write != 0 ? failed_step(IoOperation::kWrite, fail_.write)
                            : file_->write(data, size);
  }
  IoResult commit() override {
    return fail_.commit != 0 ? failed_step(IoOperation::kWrite, fail_.commit) : file_->commit();
  }
  IoResult folder_sync_error() const override {
    return failed_step(IoOperation::kSyncFolder, fail_.sync);
  }

 private:
  std::unique_ptr<ReplacementFile> file_;
  const Failures& fail_;
};

Opened<ReplacementFile> FailingFiles::open_replacement(const char* name) {
  if (fail.open != 0) return {nullptr, failed_step(IoOperation::kOpen, fail.open)};
  Opened<ReplacementFile> opened = memory.open_replacement(name);
  return {std::make_unique<FailingReplacement>(std::move(opened.file), fail), {}};
}

struct OutputCase {
  const char* name;
  const char* target;  // nullptr for standard output
  Failures fail;
  IoResult error;      // what commit says
  bool in_place;       // the new file has its target's place
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class OutputFileFailures : public testing::TestWithParam<OutputCase> {};

// Each step's failure is kept with the step and the name, the target keeps
// its earlier bytes unless the new file took its place, and nothing is
// written after a failure.
TEST_P(OutputFileFailures, KeepTheFirstFailureWithItsStepAndName) {
  const OutputCase& c = GetParam();
  FailingFiles files;
  files.fail = c.fail;
  files.memory.files["pav.dat"] = "earlier";
  OutputFile out(files);
  IoResult opened;
  if (c.target != nullptr) {
    opened = out.open(c.target);
  } else {
    out.open_standard_output();
  }
  EXPECT_EQ(opened.has_value(), c.fail.open != 0);
  out.write("new ");
  out.write("bytes");
  const IoResult error = out.commit();
  ASSERT_EQ(error.has_value(), c.error.has_value());
  if (error) {
    EXPECT_EQ(error->operation, c.error->operation);
    EXPECT_EQ(error->name, c.error->name);
    EXPECT_EQ(error->error_number, c.error->error_number);
  }
  EXPECT_EQ(out.in_place(), c.in_place);
  if (c.target != nullptr) {
    EXPECT_EQ(files.memory.files["pav.dat"], c.in_place ? "new bytes" : "earlier");
    EXPECT_EQ(files.output_calls, 0);
    EXPECT_EQ(files.finishes, 0);
  } else {
    // The first failure stops the writes; the end is asked only of output
    // that did not fail before it.
    EXPECT_EQ(files.output(), c.fail.standard_output != 0 ? "" : "new bytes");
    EXPECT_EQ(files.output_calls, c.fail.standard_output != 0 ? 1 : 2);
    EXPECT_EQ(files.finishes, c.fail.standard_output != 0 ? 0 : 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, OutputFileFailures,
    testing::Values(
        OutputCase{"Written", "pav.dat", {}, std::nullopt, true},
        OutputCase{"Open", "pav.dat", {.open = EACCES},
                   IoError{IoOperation::kOpen, "pav.dat", EACCES}, false},
        OutputCase{"Write", "pav.dat", {.write = ENOSPC},
                   IoError{IoOperation::kWrite, "pav.dat", ENOSPC}, false},
        OutputCase{"Commit", "pav.dat", {.commit = EIO},
                   IoError{IoOperation::kWrite, "pav.dat", EIO}, false},
        OutputCase{"FolderSync", "pav.dat", {.sync = EIO},
                   IoError{IoOperation::kSyncFolder, "pav.dat", EIO}, true},
        OutputCase{"StandardOutput", nullptr, {}, std::nullopt, false},
        OutputCase{"StandardOutputWrite", nullptr, {.standard_output = EPIPE},
                   IoError{IoOperation::kWrite, "standard output", EPIPE}, false},
        OutputCase{"StandardOutputEnd", nullptr, {.finish = EIO},
                   IoError{IoOperation::kWrite, "standard output", EIO}, false}),
    testing::PrintToStringParamName());

// A text of n bytes, lines of ten.
std::string lines_of(std::size_t n) {
  std::string text;
  while (text.size() < n) text += text.size() % 10 == 9 ? '\n' : static_cast<char>('a' + text.size() % 10);
  return text;
}

// A terminal is handed each line as it ends, and what is left at the end.
TEST(StandardOutput, TerminalTakesEachLineAsItEnds) {
  FailingFiles files;
  files.terminal = true;
  StandardOutput out(files);
  out.write("Begin ");
  EXPECT_TRUE(files.output_writes.empty());
  out.write("log\n");
  out.write("two\nlines\n");
  out.write("no end");
  EXPECT_EQ(files.output_writes, (std::vector<std::string>{"Begin log\n", "two\nlines\n"}));
  EXPECT_EQ(error_number_of(out.finish()), 0);
  EXPECT_EQ(files.output_writes,
            (std::vector<std::string>{"Begin log\n", "two\nlines\n", "no end"}));
  EXPECT_EQ(files.finishes, 1);
}

// A file or a pipe is handed blocks of at most BUFSIZ bytes, and nothing
// before a block is full; every byte arrives, in order, however the text is
// cut.
TEST(StandardOutput, FileTakesBlocksOfBufsiz) {
  for (std::size_t piece : {std::size_t{1}, std::size_t{10}, std::size_t{BUFSIZ - 1},
                            std::size_t{BUFSIZ}, std::size_t{3 * BUFSIZ + 5}}) {
    FailingFiles files;
    StandardOutput out(files);
    const std::string text = lines_of(5 * BUFSIZ + 17);
    out.write(text.substr(0, BUFSIZ - 1));
    EXPECT_TRUE(files.output_writes.empty()) << piece;
    for (std::size_t at = BUFSIZ - 1; at < text.size(); at += piece) {
      out.write(std::string_view(text).substr(at, piece));
    }
    const std::size_t before_end = files.output_writes.size();
    EXPECT_GE(before_end, 1u) << piece;
    // A piece longer than the buffer goes on as it is.
    for (std::size_t i = 0; i < before_end; ++i) {
      EXPECT_TRUE(piece > BUFSIZ || files.output_writes[i].size() <= BUFSIZ) << piece;
    }
    EXPECT_EQ(error_number_of(out.finish()), 0) << piece;
    EXPECT_EQ(files.output(), text) << piece;
    EXPECT_EQ(files.finishes, 1) << piece;
  }
}

// After the first failed write, no byte is handed on, so no later line lands
// behind a gap; the end says that failure, and says it again when asked again.
TEST(StandardOutput, FirstFailureSticksAndLaterBytesAreDropped) {
  FailingFiles files;
  files.terminal = true;
  files.fail.standard_output = ENOSPC;
  files.fail.failing_write = 2;
  files.fail.finish = EIO;
  StandardOutput out(files);
  out.write("first\n");
  out.write("second\n");
  out.write("third\n");
  EXPECT_EQ(error_number_of(out.finish()), ENOSPC);
  EXPECT_EQ(error_number_of(out.finish()), ENOSPC);
  EXPECT_EQ(files.output(), "first\n");
  EXPECT_EQ(files.output_calls, 2);
}

// A failure that only the end tells (a file system that reports failed
// writes at close) is the run's failure; asked once.
TEST(StandardOutput, FailureThatOnlyTheEndTells) {
  FailingFiles files;
  files.fail.finish = EIO;
  StandardOutput out(files);
  out.write("lines\n");
  EXPECT_EQ(error_number_of(out.finish()), EIO);
  EXPECT_EQ(error_number_of(out.finish()), EIO);
  EXPECT_EQ(files.output(), "lines\n");
  EXPECT_EQ(files.finishes, 1);
}

}  // namespace
