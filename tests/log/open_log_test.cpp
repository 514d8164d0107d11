// Opening a log: the look at its first bytes, which tells its format, is its
// first read, and a failure of that look is the log's read error however the
// log comes in and whatever a later read would give.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "log/compression.h"
#include "log/open_log.h"
#include "platform/io_error.h"
#include "support/compressed_files.h"
#include "support/test_files.h"
#include "support/told_log.h"

namespace {

// Standard input taken from a file for as long as the object lives.
class StandardInputFrom {
 public:
  explicit StandardInputFrom(const std::filesystem::path& file)
      : saved_(::dup(STDIN_FILENO)) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ::dup2(descriptor, STDIN_FILENO);
    ::close(descriptor);
  }
  ~StandardInputFrom() {
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }
  StandardInputFrom(const StandardInputFrom&) = delete;
  StandardInputFrom& operator=(const StandardInputFrom&) = delete;

 private:
  int saved_;
};

TEST(OpenLog, AFailedFirstLookIsTheReadErrorOfEveryLogNamedOrOnStandardInput) {
  ScratchDir dir;
  const std::string log = read_fixture("report_example.log");
  struct Input {
    std::string name;
    std::string bytes;
  };
  std::vector<Input> inputs = {{"plain", log}};
  for (Compression format : formats_read()) {
    inputs.push_back({format_name(format), compressed_bytes(dir.path, log, format)});
  }
  const std::string error = "fgets error (5): Input/output error\n\n";
  const std::string expected =
      error + "Begin Binkley log processing\n" + error + "End Binkley log processing\n\n";
  for (const Input& input : inputs) {
    const std::filesystem::path file = dir.path / "log";
    write_file(file, input.bytes);
    // The first read of the file fails, every later one would not.
    const ReadFault passing{0, EIO, true};
    for (bool standard_input : {false, true}) {
      const std::string what = input.name + (standard_input ? " on standard input" : " named");
      std::optional<StandardInputFrom> redirected;
      if (standard_input) redirected.emplace(file);
      ToldLog told;
      OpenedLog opened = told.open(standard_input ? "-" : file.c_str(), {}, passing);
      ASSERT_NE(opened.records, nullptr) << what;
      const ExtractedCalls calls = told.read(opened);
      EXPECT_EQ(told.text(), expected) << what;
      EXPECT_TRUE(calls.read_error.has_value()) << what;
      EXPECT_EQ(calls.count, 0) << what;
    }
  }
}

// The read error a log's reading ended in: the first read's, told when it
// is opened, or a later one's, told by the extraction; "none" when it was
// read to its end.
std::string read_error_of(const std::string& name, ReadOptions options, ReadFault fault) {
  ToldLog told;
  OpenedLog opened = told.open(name.c_str(), options, fault);
  if (opened.records == nullptr) return "not opened";
  const ExtractedCalls calls = told.read(opened);
  const IoResult& error = opened.error ? opened.error : calls.read_error;
  if (!error) return "none";
  return std::string(error->operation == IoOperation::kRead ? "read " : "other ") + error->name +
         " " + std::to_string(error->error_number);
}

TEST(OpenLog, EveryReadErrorOfTheLogIsTheFailureItselfWithTheLogsName) {
  ScratchDir dir;
  std::string log;
  while (log.size() < 300'000) log += read_fixture("report_example.log");
  const std::string plain = (dir.path / "plain.log").string();
  write_file(plain, log);
  const auto deep = static_cast<std::int64_t>(log.size() / 2);
  struct Case {
    const char* what;
    std::string name;
    ReadOptions options;
    ReadFault fault;
    std::string expected;
  };
  std::vector<Case> cases = {
      {"first read", plain, {}, {0, EIO, true}, "read " + plain + " 5"},
      {"deep, one thread", plain, ReadOptions{1, 64 * 1024, 0, 1}, {deep, EIO}, "read " + plain + " 5"},
      {"deep, pool", plain, ReadOptions{3, 64 * 1024, 0, 1}, {deep, ENOSPC}, "read " + plain + " 28"},
      {"none", plain, {}, {}, "none"},
  };
  for (Compression format : formats_read()) {
    const std::string compressed = compressed_bytes(dir.path, log, format);
    const std::string whole = (dir.path / ("whole" + format_suffix(format))).string();
    write_file(whole, compressed);
    const std::string cut = (dir.path / ("cut" + format_suffix(format))).string();
    write_file(cut, compressed.substr(0, compressed.size() / 2));
    const auto middle = static_cast<std::int64_t>(compressed.size() / 2);
    // Decoded on a thread of its own, and by the thread that splits it.
    ReadOptions no_decoding_thread;
    no_decoding_thread.decoding_thread = false;
    for (const ReadOptions& options : {ReadOptions{}, no_decoding_thread}) {
      cases.push_back({format_name(format), whole, options, {middle, EIO}, "read " + whole + " 5"});
      cases.push_back(
          {format_name(format), cut, options, {}, "read " + cut + " " + std::to_string(EBADMSG)});
    }
  }
  for (const Case& c : cases) {
    EXPECT_EQ(read_error_of(c.name, c.options, c.fault), c.expected) << c.what << ": " << c.name;
  }
}

}  // namespace
