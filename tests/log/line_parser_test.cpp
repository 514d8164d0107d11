// Reading the log into tagged lines: the tag test, line pieces of at most 255
// bytes, the end-of-file rule, zero bytes, the first line and read errors.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "attempts/extraction.h"
#include "log/chunk_cursor.h"
#include "log/line_parser.h"
#include "log/open_log.h"
#include "platform/system_file_system.h"
#include "support/test_files.h"
#include "support/told_log.h"

namespace {

// Put in front of every log that messages_after_first reads, so the first tagged line is a known
// one and the bytes under test always come behind it.
const std::string kFirst = "+ 01 Feb 01:02:03 BINK begin\r\n";

// The messages of every tagged line of the file, read as one chunk in blocks
// of the given size.
std::vector<std::string> messages_in(const std::filesystem::path& file, std::size_t block,
                                     bool& reached_end) {
  SystemFileSystem files;
  IoResult open_error;
  std::unique_ptr<LogFile> log = LogFile::open(files, file.string().c_str(), open_error);
  // The cursor is told only the block size, so the buffer has to be kPieceMax bytes larger than
  // that, which leaves room for an unfinished piece besides a whole block.
  const auto buffer = std::make_unique<char[]>(kPieceMax + block);
  ChunkCursor chunk(*log, 0, kToTheEnd, buffer.get(), block);
  std::vector<std::string> messages;
  // One LogLine serves every read, so each message is copied into a string of its own before the
  // next read overwrites it. The copy stops at the first zero byte.
  LogLine line{};
  while (read_tagged_line(chunk, line)) messages.emplace_back(line.message);
  // A read error also ends the loop above, so the end counts as reached only when the cursor has
  // not failed.
  reached_end = chunk.reached_log_end() && !chunk.failed();
  return messages;
}

// Blocks that leave every tail length in front of a block's end, from no
// byte to a piece less one, and the size the log is read with.
constexpr std::size_t kBlockSizes[] = {1, 2, 3, 7, 64, 254, 255, 256, 1000, 256 * 1024 + 4096};

// The messages of every tagged line behind the first, read to the end; the
// same whatever size of block the log is read in.
std::vector<std::string> messages_after_first(const std::string& log_bytes,
                                              bool* reached_end = nullptr) {
  ScratchDir dir;
  write_file(dir.path / "test.log", kFirst + log_bytes);
  bool ended = false;
  // Blocks of one byte give the result that all the other sizes are compared with, messages and
  // end state alike.
  std::vector<std::string> messages = messages_in(dir.path / "test.log", kBlockSizes[0], ended);
  for (std::size_t block : kBlockSizes) {
    bool ended_too = false;
    EXPECT_EQ(messages_in(dir.path / "test.log", block, ended_too), messages) << "block " << block;
    EXPECT_EQ(ended_too, ended) << "block " << block;
  }
  if (reached_end != nullptr) *reached_end = ended;
  // Drops the message of kFirst. The check is needed because erasing from an empty vector is
  // undefined.
  if (!messages.empty()) messages.erase(messages.begin());
  return messages;
}

struct ReaderCase {
  const char* name;
  std::string log;
  // Each expected message ends in a blank that is not in the log: "kept" is read as "kept ".
  std::vector<std::string> messages;
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class ReadTaggedLine : public testing::TestWithParam<ReaderCase> {};

TEST_P(ReadTaggedLine, YieldsTheTaggedPieces) {
  bool reached_end = false;
  EXPECT_EQ(messages_after_first(GetParam().log, &reached_end), GetParam().messages);
  EXPECT_TRUE(reached_end);
}

// Builds a tagged line of exactly size bytes, line end included, by filling up with x. The head
// takes 23 bytes, so line_of(255, "full", "") gets 255 - 27 = 228 of them. A size below head,
// message and end together would wrap around in the unsigned subtraction.
std::string line_of(std::size_t size, const std::string& message, const std::string& end) {
  std::string text = "+ 05 Jan 00:12:34 BINK " + message;
  return text + std::string(size - text.size() - end.size(), 'x') + end;
}

std::string with_zero(std::string text, std::size_t position) {
  text[position] = '\0';
  return text;
}

// A 300-byte line whose tail, after the first 255 bytes, is tagged itself.
const std::string kLongLine = line_of(255, "Long ", "") + "+ 06 Jan 00:00:01 BINK Tail part " +
                              std::string(8, 'y') + "\r\n";

// The tag counts only at byte 18, so one blank fewer or more in front of it makes a line untagged.
// A zero at byte 9 leaves the tag in place, and the line counts with an empty message; a zero at
// byte 19 falls inside BINK, and the line is skipped. Without a line end, a last piece of 255
// bytes is kept and one of 254 is dropped. A bare line feed stays in the message, since no
// carriage return cuts it off.
INSTANTIATE_TEST_SUITE_P(
    Logs, ReadTaggedLine,
    testing::Values(
        ReaderCase{"Empty", "", {}},
        ReaderCase{"UntaggedLinesSkipped",
                   "+ 05 Jan 00:12:34 bink small\r\n"
                   "+ 05 Jan 00:12:34BINK left\r\n"
                   "+ 05 Jan 00:12:34  BINK right\r\n"
                   "short\r\n\r\n"
                   "+ 05 Jan 00:12:34 BINK kept\r\n",
                   {"kept "}},
        ReaderCase{"LastLineWithoutLineEndDropped",
                   "+ 05 Jan 00:12:34 BINK one\r\n+ 05 Jan 00:12:35 BINK two", {"one "}},
        ReaderCase{"LastPieceOf255Kept", line_of(255, "full", ""),
                   {"full" + std::string(255 - 27, 'x') + " "}},
        ReaderCase{"LastPieceOf254Dropped", line_of(254, "short", ""), {}},
        ReaderCase{"LineFeedAsByte255", line_of(255, "fits", "\n"),
                   {"fits" + std::string(255 - 28, 'x') + "\n "}},
        ReaderCase{"LongLineInPieces", kLongLine,
                   {"Long " + std::string(255 - 28, 'x') + " ", "Tail part yyyyyyyy "}},
        ReaderCase{"ZeroByteTakesPartInTagTest",
                   with_zero("+ 05 Jan 00:12:34 BINK early zero\r\n", 9) +
                       with_zero("+ 05 Jan 00:12:34 BINK tag zero\r\n", 19),
                   {" "}},
        ReaderCase{"ZeroBytesBetweenLines",
                   std::string("\0\0\0\r\n", 5) + "+ 05 Jan 00:12:34 BINK after\r\n", {"after "}}),
    [](const testing::TestParamInfo<ReaderCase>& test) { return std::string(test.param.name); });

// Opening reads the log but takes no record; the extraction takes the first
// tagged line for its stamp alone, so an attempt it opens is not counted.
TEST(OpenLog, TheFirstTaggedLineCountsOnlyForItsStamp) {
  ScratchDir dir;
  write_file(dir.path / "one.log", "junk line\r\n+ 07 Mar 10:20:30 BINK Processing node 1:1/1\r\n");
  ToldLog told;
  OpenedLog log = told.open((dir.path / "one.log").string().c_str());
  ASSERT_NE(log.records, nullptr);
  ASSERT_NE(log.records->peek(), nullptr);
  EXPECT_EQ(log.records->peek()->stamp.day, 7);
  const ExtractedCalls calls = told.read(log);
  EXPECT_EQ(calls.count, 0);
  // Months count from zero, so March is 2.
  EXPECT_EQ(calls.period.first.month, 2);
  EXPECT_EQ(calls.period.first.day, 7);
  EXPECT_EQ(calls.period.first.hour, 10);
  EXPECT_EQ(calls.period.first.minute, 20);
  EXPECT_EQ(calls.period.first.second, 30);
  // With a single tagged line, the first and the last stamp both come from it.
  EXPECT_EQ(calls.period.last.second, 30);
  EXPECT_EQ(log.records->next(), nullptr);
  EXPECT_TRUE(log.records->reached_end());
  EXPECT_FALSE(log.records->read_failed());
}

TEST(OpenLog, LogWithoutTaggedLineLeavesStampsZero) {
  ScratchDir dir;
  write_file(dir.path / "none.log", "no tag here\r\n");
  ToldLog told;
  OpenedLog log = told.open((dir.path / "none.log").string().c_str());
  ASSERT_NE(log.records, nullptr);
  const ExtractedCalls calls = told.read(log);
  EXPECT_EQ(calls.period.first.month, 0);
  // Month 0 alone could also be January; day 0 is what shows that no stamp was taken.
  EXPECT_EQ(calls.period.first.day, 0);
  EXPECT_EQ(calls.period.last.hour, 0);
  EXPECT_EQ(calls.period.last.day, 0);
}

TEST(OpenLog, LastStampFollowsTheLastParsedLine) {
  ScratchDir dir;
  write_file(dir.path / "t.log", kFirst + "+ 09 Apr 11:12:13 BINK x\r\n+ 10 Apr 11:12:14 BINK y");
  ToldLog told;
  OpenedLog log = told.open((dir.path / "t.log").string().c_str());
  const ExtractedCalls calls = told.read(log);
  EXPECT_EQ(calls.period.last.day, 9);  // the unterminated last line never counts
  EXPECT_EQ(calls.period.first.day, 1);
}

TEST(OpenLog, MissingFilePrintsItsError) {
  ToldLog told;
  const OpenedLog log = told.open("/nonexistent/x.log");
  const std::string out = told.text();
  EXPECT_EQ(log.records, nullptr);
  EXPECT_EQ(out, "Error 2 opening /nonexistent/x.log: No such file or directory\n\n");
}

TEST(OpenLog, DirectoryFailsOnEveryRead) {
  ScratchDir dir;
  ToldLog told;
  OpenedLog log = told.open(dir.path.string().c_str());
  const ExtractedCalls calls = told.read(log);
  const std::string out = told.text();
  ASSERT_NE(log.records, nullptr);
  EXPECT_EQ(calls.count, 0);
  // On Linux a directory can be opened for reading, and only the read fails, with EISDIR (21).
  // That is why records exist here, and why the error is told twice, before the begin line and
  // again behind it.
  EXPECT_EQ(out,
            "fgets error (21): Is a directory\n\nBegin Binkley log processing\n"
            "fgets error (21): Is a directory\n\nEnd Binkley log processing\n\n");
  EXPECT_TRUE(log.records->read_failed());
  EXPECT_FALSE(log.records->reached_end());
}

TEST(ReadTaggedLineInput, ManyLinesAcrossReadBlocks) {
  std::string log;
  std::vector<std::string> expected;
  for (int i = 0; i < 5000; ++i) {
    const std::string message = "line " + std::to_string(i) + std::string(i % 300, 'z');
    log += "+ 05 Jan 00:12:34 BINK " + message + "\r\n";
    // Only the first 255 bytes of a line can give a message, because the rest is z's and a line
    // end without a tag. For i = 299 the message has 307 characters, of which 255 - 23 = 232
    // remain, with no carriage return to cut at.
    const std::string piece = ("+ 05 Jan 00:12:34 BINK " + message + "\r\n").substr(0, 255);
    std::string text = piece.substr(23);
    const std::size_t cut = text.find('\r');
    expected.push_back((cut == std::string::npos ? text : text.substr(0, cut)) + " ");
  }
  EXPECT_EQ(messages_after_first(log), expected);
}

TEST(ReadTaggedLineInput, ArbitraryBytesAreSafe) {
  // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
  std::mt19937 random(12345);
  const char alphabet[] = "BINK \r\n\t:/,+-0123456789Processing node\0\xff";
  for (int round = 0; round < 200; ++round) {
    std::string log;
    const int size = static_cast<int>(random() % 3000);
    for (int i = 0; i < size; ++i) {
      // One byte in four is arbitrary. The others come from the alphabet, where subtracting 1
      // leaves out the terminating zero but keeps the one written inside the literal.
      log += random() % 4 == 0 ? static_cast<char>(random())
                               : alphabet[random() % (sizeof alphabet - 1)];
      // Eighteen blanks put BINK at byte 18 when they fall at the start of a line, so that random
      // logs hold some tagged lines too.
      if (random() % 40 == 0) log += std::string(18, ' ') + "BINK";
    }
    // The content is not predicted here, only that a message ends in its blank. The helper also
    // checks that every block size gives the same messages.
    for (const std::string& message : messages_after_first(log)) {
      ASSERT_FALSE(message.empty());
      ASSERT_EQ(message.back(), ' ');
    }
  }
}

}  // namespace
