// Splitting a chunk straight from its buffered bytes against reading it one
// tagged line at a time: for logs of every line shape, cut into blocks of
// every size that moves a line across a block's end, both give the same
// records; and the class a whole line is given.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "log/chunk_cursor.h"
#include "log/fixed_layout_line.h"
#include "log/line_record.h"
#include "log/log_file.h"
#include "platform/system_file_system.h"
#include "support/line_by_line.h"
#include "support/test_files.h"

namespace {

// One line of each shape the split tells apart, and the edges between them.
const std::vector<std::string>& line_shapes() {
  static const std::vector<std::string> shapes = {
      "+ 05 Mar 08:00:05 BINK DirZap: block 5159 ok\r\n",       // plain
      "+ 05 Mar 08:00:06 BINK Dialing 1-555-338-6289\n",        // plain, bare LF
      "  05 Mar 08:00:07 MAIL Squashing outbound mail\r\n",     // another program
      "+ 05 Mar 08:00:08 BINK Processing node 2:324/23 -- x\r\n",
      "+ 05 Mar 08:00:09 BINK Busy\r\n",                        // an outcome, short
      "+ 05 Mar 08:00:10 BINK CONNECT 14400/ARQ/V32\r\n",
      "+ 05 Mar 08:00:11 BINK Session With x Time: 00:01:02\r\n",
      "+ 05 Mar 08:00:12 BINK Sending 0000FE12.MO0; 107362 bytes\r\n",  // "S", plain
      "+ 05 Mar 08:00:13 BINK End of connection attempt\r\n",
      "+ 05 Mar 08:00:14 BINK Ring\r\n",                        // "Ring " with its blank
      "+ 05 Mar 08:00:15 BINK RINGING\r\n",                     // no blank: plain
      "+ 05 Mar 08:00:16 BINK No Dial Tone\r\n",
      "+ 05 Mar 08:00:17 BINK Seven!\r\n",                      // under eight bytes
      "+ 05 Mar 08:00:17 BINK \r\n",                            // empty
      "+ 05 Mar 08:00:17 BINK \n",
      "+ 05 Mar 08:00:18 BINK Exactly8\r\n",
      "+ 05 Mar 08:00:19 BINK Tab\tinside the message\r\n",
      "+ 05 Mar 08:00:20 BINK CR\rinside the message\r\n",
      // Cut wrongly at the tabs, it would hold another tagged line.
      "+ 05 Mar 08:00:20 BINK Tabs inside\t\t+ 05 Mar 08:00:21 BINK Processing node 9:9/9\r\n",
      "+ 05 Mar 08:00:21 BINK two CRs at the end\r\r\n",
      std::string("+ 05 Mar 08:00:22 BINK zero\0byte in the message\r\n", 50),
      "+  5 Mar 08:00:23 BINK one-digit day, another layout\r\n",
      "+ 05 Mar 08:00:24 BINK " + std::string(100, 'm') + "\r\n",   // message past 64 bytes
      "+ 05 Mar 08:00:25 BINK " + std::string(231, 'p') + "\n",     // a piece of 255 bytes
      "+ 05 Mar 08:00:26 BINK " + std::string(300, 'q') + "\r\n",   // longer than a piece
      "  05 Mar 08:00:27 MAIL " + std::string(300, 'r') + "+ 05 Mar 08:00:27 BINK tail\r\n",
      "\r\n",
      "\n",
      "short\n",
      "+ 05 Xyz 08:00:28 BINK unknown month, plain message\r\n",
      "+ 05 MAR 08:00:29 BINK month in capitals, plain too\r\n",
  };
  return shapes;
}

// A log of many lines in an order that puts every shape behind every other:
// each shape is followed by a run of plain lines of a length of its own.
std::string log_of_shapes(bool first_plain) {
  const std::vector<std::string>& shapes = line_shapes();
  std::string log = first_plain ? shapes[0] : shapes[3];
  std::uint32_t state = 12345;
  for (int i = 0; i < 600; ++i) {
    state = state * 1103515245u + 12345u;
    log += shapes[(state >> 16) % shapes.size()];
    for (std::uint32_t k = 0; k < (state >> 8) % 4; ++k) log += shapes[k % 2];
  }
  return log;
}

// The records of the whole log, read in blocks of the given size.
std::vector<std::string> records_read(const std::filesystem::path& file, std::size_t block,
                                      bool line_by_line) {
  SystemFileSystem files;
  IoResult open_error;
  std::unique_ptr<LogFile> log = LogFile::open(files, file.string().c_str(), open_error);
  EXPECT_NE(log, nullptr);
  if (log == nullptr) return {};
  std::vector<char> buffer(kPieceMax + block);
  ChunkCursor chunk(*log, 0, kToTheEnd, buffer.data(), block);
  return record_texts(line_by_line ? records_line_by_line(chunk) : records_of_split(chunk));
}

TEST(SplitChunk, GivesWhatReadingLineByLineGives) {
  const ScratchDir dir;
  for (const bool first_plain : {true, false}) {
    for (const std::string& end : {std::string(), std::string("+ 05 Mar 09:00:00 BINK no end")}) {
      const std::filesystem::path file = dir.path / "shapes.log";
      write_file(file, log_of_shapes(first_plain) + end);
      const std::vector<std::string> expected = records_read(file, 1 << 20, true);
      ASSERT_GT(expected.size(), 200u);
      for (const std::size_t block : {1, 2, 7, 23, 64, 86, 87, 88, 89, 100, 255, 256, 1000, 4096}) {
        SCOPED_TRACE(testing::Message() << "block " << block << ", first line plain " << first_plain
                                        << ", last line ended " << end.empty());
        EXPECT_EQ(records_read(file, block, false), expected);
      }
    }
  }
}

TEST(NextWholeLine, ClassAndSize) {
  struct Case {
    std::string line;
    LineClass kind;
    std::size_t size;
    std::size_t message_length;  // for a line in the fixed layout
  };
  const std::string after = std::string(100, 'x') + "\n";  // the bytes buffered behind
  const Case cases[] = {
      {"+ 05 Mar 08:00:05 BINK DirZap: block 5159 ok\r\n", LineClass::kPlain, 46, 21},
      {"+ 05 Mar 08:00:05 BINK DirZap: block 5159 ok\n", LineClass::kPlain, 45, 22},
      {"  05 Mar 08:00:05 MAIL Squashing outbound mail\r\n", LineClass::kUntagged, 48, 0},
      {"\r\n", LineClass::kUntagged, 2, 0},
      {"+ 05 Mar 08:00:05 BINK Busy now and then\r\n", LineClass::kFixedLayout, 42, 17},
      {"+ 05 Mar 08:00:05 BINK Processing node 1:2/3\n", LineClass::kFixedLayout, 45, 22},
      {"+ 05 Mar 08:00:05 BINK Seven!\r\n", LineClass::kFixedLayout, 31, 6},
      {"+ 05 Mar 08:00:05 BINK \r\n", LineClass::kOther, 25, 0},
      {"+ 05 Mar 08:00:05 BINK Tab\there\r\n", LineClass::kOther, 33, 0},
      {"+  5 Mar 08:00:05 BINK another layout\r\n", LineClass::kOther, 39, 0},
      {"+ 05 Mar 08:00:05 BINK " + std::string(231, 'p') + "\n", LineClass::kOther, 255, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string bytes = c.line + after;
    const WholeLine whole = next_whole_line(bytes.data(), bytes.data() + bytes.size());
    EXPECT_EQ(whole.kind, c.kind);
    EXPECT_EQ(whole.size, c.size);
    if (c.message_length > 0) {
      EXPECT_EQ(whole.message_length, c.message_length);
    }
  }
  // Longer than a piece, or not wholly buffered: left to the reader.
  const std::string long_line = "+ 05 Mar 08:00:05 BINK " + std::string(232, 'p') + "\n" + after;
  EXPECT_EQ(next_whole_line(long_line.data(), long_line.data() + long_line.size()).size, 0u);
  const std::string cut = "+ 05 Mar 08:00:05 BINK DirZap: block 5159 ok";
  EXPECT_EQ(next_whole_line(cut.data(), cut.data() + cut.size()).size, 0u);
}

}  // namespace
