// Reading the log in chunks on a pool of threads: every cut of the log into
// chunks, every thread count, a pipe, a read error deep in the log and a log
// that grows must give what one thread reading one chunk gives.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "attempts/extraction.h"
#include "log/line_record.h"
#include "log/message_patterns.h"
#include "log/open_log.h"
#include "support/call_text.h"
#include "support/test_files.h"
#include "support/told_log.h"

namespace {

// Everything an extraction gives, as text.
struct Found {
  std::string output;
  std::vector<std::string> records;
  std::string period;
  long long not_counted;
  bool reached_end;
  bool read_failed;

  bool operator==(const Found&) const = default;
};

void PrintTo(const Found& found, std::ostream* os) {
  *os << found.output << " period " << found.period << " records";
  for (const std::string& record : found.records) *os << " [" << record << "]";
}

std::string stamp_text(const Stamp& stamp) {
  return std::to_string(stamp.month) + "/" + std::to_string(stamp.day) + " " +
         std::to_string(stamp.hour) + ":" + std::to_string(stamp.minute) + ":" +
         std::to_string(stamp.second);
}

Found extract(const std::filesystem::path& file, ReadOptions options, ReadFault fault = {}) {
  Found found{};
  ToldLog told;
  OpenedLog log = told.open(file.string().c_str(), options, fault);
  const ExtractedCalls calls = told.read(log);
  found.output = told.text();
  // The records stay in the table after a read error, though the count is 0.
  found.records = table_texts(calls.table.data(), static_cast<int>(calls.table.size()));
  found.records.push_back("count " + std::to_string(calls.count));
  found.period = stamp_text(calls.period.first) + " - " + stamp_text(calls.period.last);
  found.not_counted = calls.not_counted;
  found.reached_end = log.records->reached_end();
  found.read_failed = log.records->read_failed();
  return found;
}

// One thread, one chunk for all of a small log.
constexpr ReadOptions kOneChunk{1, 1 << 20, 64 * 1024};

// A log with every shape a cut can meet: attempts, pieces of exactly 255
// bytes, a line longer than a piece whose tail is tagged, zero bytes, CR
// before and after line feeds, bare line feeds, lines of other programs, and
// a last tagged line without a line end.
std::string awkward_log() {
  std::string log = read_fixture("extraction_example.log");
  const std::string head = "+ 07 Mar 10:00:00 BINK ";
  log += head + "Processing node 3:3/3" + std::string(255 - head.size() - 21, 'x');  // 255 bytes
  log += "+ 07 Mar 10:00:01 BINK Busy\r\n";
  log += head + "Session With x Time: 00:01:02" + std::string(240, 'y') +
         "+ 07 Mar 10:00:02 BINK Ring\r\n";
  log += std::string("+ 07 Mar 10:00:03 BINK \0zero\r\n", 30);
  log += "\r\n\r\r\n\n+ 07 Mar 10:00:04 BINK Processing node 4:4/4\n";
  log += "+ 07 Mar 10:00:05 BINK No Answer\r\r\n";
  log += "! 07 Mar 10:00:06 MAIL other program\r\n";
  log += "+ 07 Mar 10:00:07 BINK No Dial Tone\r\n";
  log += "+ 07 Mar 10:00:08 BINK Processing node 5:5/5\r\n";
  log += "+ 07 Mar 10:00:09 BINK Connect 2400\r\n";
  log += "+ 07 Mar 10:00:10 BINK End of connection attempt";
  return log;
}

TEST(RecordStream, EveryChunkSizeAndThreadCountGivesTheSameCalls) {
  ScratchDir dir;
  const std::string bytes = awkward_log();
  write_file(dir.path / "a.log", bytes);
  const Found whole = extract(dir.path / "a.log", kOneChunk);
  ASSERT_TRUE(whole.reached_end);
  ASSERT_EQ(whole.records.size(), 7u);  // 6 attempts and the count
  // Chunks of every size cut the log at every offset; blocks as small as the
  // chunk, and one byte, leave every length of tail behind a block.
  for (std::size_t chunk = 1; chunk <= bytes.size() + 1; ++chunk) {
    for (unsigned threads : {1u, 3u}) {
      const std::size_t block = threads == 1 ? chunk : 1;
      ASSERT_EQ(extract(dir.path / "a.log", ReadOptions{threads, chunk, block, 1}), whole)
          << "chunk " << chunk << ", " << threads << " threads";
    }
  }
}

TEST(RecordStream, ManyChunksOnEveryThreadCount) {
  ScratchDir dir;
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += awkward_log() + "\r\n";
  write_file(dir.path / "many.log", bytes);
  const Found whole = extract(dir.path / "many.log", kOneChunk);
  for (unsigned threads : {1u, 2u, 4u, 7u, 16u, 40u}) {
    EXPECT_EQ(extract(dir.path / "many.log", ReadOptions{threads, 4096, 0, 1}), whole)
        << threads << " threads";
  }
}

#ifdef _WIN32
// A named pipe, made when the writer is, whose thread writes the bytes once
// the reader has opened it, waits until they are read and closes it.
struct PipeWriter {
  std::thread writer;
  PipeWriter(const std::filesystem::path& name, const std::string& bytes)
      : writer([pipe = ::CreateNamedPipeW(name.wstring().c_str(), PIPE_ACCESS_OUTBOUND,
                                          PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 0, 0, nullptr),
                bytes] {
          ::ConnectNamedPipe(pipe, nullptr);
          DWORD wrote = 0;
          ::WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
          ::FlushFileBuffers(pipe);
          ::CloseHandle(pipe);
        }) {}
  ~PipeWriter() { writer.join(); }
};

std::filesystem::path make_pipe(const std::filesystem::path& dir) {
  return L"\\\\.\\pipe\\" + dir.filename().wstring();
}
#else
// Writes the bytes into a named pipe on a thread of its own.
struct PipeWriter {
  std::thread writer;
  PipeWriter(const std::filesystem::path& fifo, const std::string& bytes)
      : writer([fifo, bytes] { write_file(fifo, bytes); }) {}
  ~PipeWriter() { writer.join(); }
};

std::filesystem::path make_pipe(const std::filesystem::path& dir) {
  EXPECT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  return dir / "fifo";
}
#endif

TEST(RecordStream, PipeGivesWhatTheFileGives) {
  ScratchDir dir;
  std::string bytes;
  for (int i = 0; i < 20; ++i) bytes += awkward_log() + "\r\n";
  // Lines longer than a chunk, with no line feed in many chunks.
  bytes += std::string(3000, 'z') + "\n" + bytes;
  write_file(dir.path / "file.log", bytes);
  const Found from_file = extract(dir.path / "file.log", kOneChunk);
  const std::filesystem::path pipe = make_pipe(dir.path);
  for (std::size_t chunk : {1, 7, 254, 255, 256, 1000, 65536}) {
    for (unsigned threads : {1u, 3u}) {
      PipeWriter writer(pipe, bytes);
      EXPECT_EQ(extract(pipe, ReadOptions{threads, chunk, 0, 1}), from_file)
          << "chunk " << chunk << ", " << threads << " threads";
    }
  }
}

// About 2 MB of attempts.
std::string large_log() {
  std::string log = log_line("06 Mar 20:00:00", "begin");
  for (int i = 0; log.size() < (2u << 20); ++i) {
    log += log_line("06 Mar 21:00:00", "Processing node 1:1/" + std::to_string(i % 500));
    log += log_line("06 Mar 21:00:05", "Busy");
    log += log_line("06 Mar 21:00:06", "End of connection attempt");
  }
  return log;
}

TEST(RecordStream, ReadErrorDeepInTheLogEndsTheExtraction) {
  ScratchDir dir;
  write_file(dir.path / "big.log", large_log());
  const Found whole = extract(dir.path / "big.log", kOneChunk);
  // A byte a megabyte in cannot be read: a chunk far from the first one,
  // read by another thread than the one that reads the first.
  const ReadFault fault{(1 << 20) + 777, EIO};
  for (unsigned threads : {1u, 4u}) {
    const Found failed = extract(dir.path / "big.log", ReadOptions{threads, 64 * 1024, 0, 1}, fault);
    EXPECT_TRUE(failed.read_failed);
    EXPECT_FALSE(failed.reached_end);
    EXPECT_EQ(failed.output,
              "Begin Binkley log processing\nfgets error (5): Input/output error\n\n"
              "End Binkley log processing\n\n");
    EXPECT_EQ(failed.records.back(), "count 0");
    // The lines before the failed chunk were extracted, none behind it.
    EXPECT_GT(failed.records.size(), whole.records.size() / 3);
    EXPECT_LT(failed.records.size(), whole.records.size() * 2 / 3);
  }
  // A fault behind the end of the file is never met.
  const ReadFault beyond{3 << 20, EIO};
  EXPECT_EQ(extract(dir.path / "big.log", ReadOptions{4, 64 * 1024, 0, 1}, beyond), whole);
}

TEST(RecordStream, FileThatGrowsIsReadToItsEndWhenRead) {
  ScratchDir dir;
  const std::string first = log_line("06 Mar 20:00:00", "begin") +
                            log_line("06 Mar 21:00:00", "Processing node 1:1/1") +
                            log_line("06 Mar 21:00:05", "Busy");
  write_file(dir.path / "grows.log", first);
  // One thread reads each chunk when its records are wanted: after the
  // growth, and the last chunk runs on to the end the file has then.
  ToldLog told;
  OpenedLog log = told.open((dir.path / "grows.log").string().c_str(), ReadOptions{1, 16, 16, 1});
  write_file(dir.path / "grows.log",
             first + log_line("06 Mar 21:00:06", "End of connection attempt") +
                 log_line("06 Mar 21:10:00", "Processing node 2:2/2"));
  const ExtractedCalls calls = told.read(log);
  EXPECT_EQ(calls.count, 2);
  std::vector<std::string> records = table_texts(calls.table.data(), calls.count);
  records.push_back("count 2");
  EXPECT_EQ(records, extract(dir.path / "grows.log", kOneChunk).records);
}

// A line that runs on through thousands of chunks is read once, by the chunk
// it begins in: the chunks it passes through look no further than their own
// bytes for a line feed.
TEST(RecordStream, LineThroughManyChunksIsReadQuickly) {
  ScratchDir dir;
  const std::string bytes = log_line("06 Mar 20:00:00", "begin") +
                            log_line("06 Mar 21:00:00", "Processing node 1:1/1") +
                            log_line("06 Mar 21:00:05", "Busy") + std::string(32 << 20, 'z') +
                            "\n" + log_line("06 Mar 21:10:00", "Processing node 2:2/2");
  write_file(dir.path / "long.log", bytes);
  const auto start = std::chrono::steady_clock::now();
  const Found found = extract(dir.path / "long.log", ReadOptions{4, 4096, 0, 1});
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(found.reached_end);
  EXPECT_EQ(found.records.back(), "count 2");
  EXPECT_LT(elapsed.count(), 1.0);
}

// A first line and the given number of busy attempts, two lines each.
std::string busy_attempts(int count) {
  std::string log = log_line("06 Mar 20:00:00", "begin");
  for (int i = 0; i < count; ++i) {
    log += log_line("06 Mar 21:00:00", "Processing node 1:1/" + std::to_string(i));
    log += log_line("06 Mar 21:00:05", "Busy");
  }
  return log;
}

// A chunk of more records than are handed over at once goes in parts: many
// attempts in few chunks, and a line of 255-byte tagged pieces, each one a
// "Processing node" line, that runs through all its chunks.
TEST(RecordStream, ChunksOfManyRecordsGoInParts) {
  ScratchDir dir;
  const std::string attempts = busy_attempts(10000);
  std::string pieces;
  for (int i = 0; i < 9000; ++i) {
    const std::string head = "+ 06 Mar 22:00:00 BINK Processing node 2:2/" + std::to_string(i) + " ";
    pieces += head + std::string(kPieceMax - head.size(), 'p');
  }
  pieces += "\n";
  const struct {
    const char* name;
    std::string bytes;
    int count;
  } logs[] = {{"attempts", attempts, 10000}, {"pieces", pieces, 8999}};
  for (const auto& log : logs) {
    write_file(dir.path / "parts.log", log.bytes);
    const Found whole = extract(dir.path / "parts.log", ReadOptions{1, 64 << 20, 64 * 1024, 1});
    EXPECT_EQ(whole.records.back(), "count " + std::to_string(log.count)) << log.name;
    for (unsigned threads : {1u, 4u}) {
      EXPECT_EQ(extract(dir.path / "parts.log", ReadOptions{threads, 64 * 1024, 0, 1}), whole)
          << log.name << ", " << threads << " threads";
    }
  }
}

// Runs the action on a thread of its own and waits for it to end. An action
// that has not ended within the limit fails the test and ends the test
// program, since the hung action holds what the test would free.
void expect_ends_within(std::chrono::seconds limit, const std::string& what,
                        std::function<void()> action) {
  auto ended = std::make_shared<std::promise<void>>();
  std::future<void> done = ended->get_future();
  std::thread([action = std::move(action), ended] {
    action();
    ended->set_value();
  }).detach();
  if (done.wait_for(limit) == std::future_status::ready) return;
  ADD_FAILURE() << what << " has not ended after " << limit.count() << " s";
  std::fflush(nullptr);
  std::_Exit(1);
}

// A log opened on a pool whose ring is soon full, then dropped after one
// record, as pav drops it when an argument behind the log's name is wrong:
// the pool's threads stop instead of waiting for room in the ring forever.
TEST(RecordStream, DroppedEarlyStopsItsThreads) {
  ScratchDir dir;
  write_file(dir.path / "big.log", large_log());
  for (unsigned threads : {2u, 4u}) {
    auto told = std::make_shared<ToldLog>();
    auto log = std::make_shared<OpenedLog>(
        told->open((dir.path / "big.log").string().c_str(), ReadOptions{threads, 4096, 0, 1}));
    ASSERT_NE(log->records, nullptr);
    ASSERT_NE(log->records->next(), nullptr);
    expect_ends_within(std::chrono::seconds(20),
                       "dropping a log on " + std::to_string(threads) + " threads",
                       [log] { log->records.reset(); });
  }
}

// A log that ends right at a chunk's end, just after a line feed, on every
// thread count: the end is the one the chunk's read met, on the pool as on
// one thread, and nothing waits for a chunk that never comes.
TEST(RecordStream, LogEndingAtAChunkEndIsReadToItsEnd) {
  ScratchDir dir;
  // 40 attempts of two lines each, every attempt the same number of bytes.
  const std::string attempt = log_line("06 Mar 21:00:00", "Processing node 1:1/100") +
                              log_line("06 Mar 21:00:05", "Busy");
  std::string bytes;
  for (int i = 0; i < 40; ++i) bytes += attempt;
  write_file(dir.path / "even.log", bytes);
  const Found whole = extract(dir.path / "even.log", kOneChunk);
  ASSERT_EQ(whole.records.back(), "count 39");
  // Chunks that divide the log exactly, and ones a byte longer or shorter.
  for (std::size_t attempts : {1, 5, 8, 20}) {
    const std::size_t chunk = attempts * attempt.size();
    for (std::size_t length : {chunk - 1, chunk, chunk + 1}) {
      for (unsigned threads : {1u, 2u, 3u}) {
        Found found;
        expect_ends_within(std::chrono::seconds(20),
                           "reading in chunks of " + std::to_string(length) + " on " +
                               std::to_string(threads) + " threads",
                           [&] { found = extract(dir.path / "even.log", ReadOptions{threads, length, 0, 1}); });
        EXPECT_EQ(found, whole) << "chunk " << length << ", " << threads << " threads";
      }
    }
  }
}

// Records go to the consumer in batches of at most 4096, however many a chunk
// holds: few handovers, not one for each record.
TEST(RecordStream, HandsOverAtMost4096RecordsAtOnce) {
  ScratchDir dir;
  const std::string bytes = busy_attempts(10000);
  write_file(dir.path / "parts.log", bytes);
  // 20001 records: one chunk in 5 parts, or two of about
  // 10000 records in 3 parts each.
  const struct {
    ReadOptions options;
    std::uint64_t handovers;
  } cases[] = {{ReadOptions{1, 64 << 20, 64 * 1024, 1}, 5},
               {ReadOptions{2, bytes.size() / 2 + 1, 0, 1}, 6}};
  for (const auto& c : cases) {
    ToldLog told;
    OpenedLog log = told.open((dir.path / "parts.log").string().c_str(), c.options);
    std::size_t records = 0;
    while (log.records->next() != nullptr) ++records;
    EXPECT_EQ(records, 20001u);
    EXPECT_EQ(log.records->handovers(), c.handovers) << c.options.threads << " threads";
  }
}

struct MessageCase {
  const char* message;
  LineKind kind;
  int result;
  int time_fields;
};

TEST(MessageRecord, KindOfEachMessage) {
  const MessageCase cases[] = {
      {"Processing node 1:2/3 ", LineKind::kProcessingNode, 0, 0},
      {"processing node 1:2/3 ", LineKind::kStampOnly, 0, 0},
      {"End of connection attempt ", LineKind::kEndOfAttempt, 0, 0},
      {"END OF CONNECTION ATTEMPT ", LineKind::kStampOnly, 0, 0},
      {"Ring ", LineKind::kRing, 0, 0},
      {"ring ", LineKind::kRing, 0, 0},
      {"RING ", LineKind::kRing, 0, 0},
      {"Ringing ", LineKind::kStampOnly, 0, 0},
      {"Connect 2400 ", LineKind::kOutcome, 1, 0},
      {"connection ", LineKind::kOutcome, 1, 0},
      {"Connec ", LineKind::kStampOnly, 0, 0},
      {"busy ", LineKind::kOutcome, 2, 0},
      {"No Answer ", LineKind::kOutcome, 3, 0},
      {"NO CARRIER ", LineKind::kOutcome, 4, 0},
      {"No Dialtone ", LineKind::kOutcome, 5, 0},
      {"Incoming call ", LineKind::kOutcome, 6, 0},
      {"Other node sending ", LineKind::kOutcome, 7, 0},
      {"No Dial Tone ", LineKind::kNoDialTone, 0, 0},
      {"no dial tone ", LineKind::kNoDialTone, 0, 0},
      {"No ", LineKind::kStampOnly, 0, 0},
      {"Session With x Time: 00:02:31 ", LineKind::kConnectTime, 0, 3},
      {"session with x Time: 1:02 ", LineKind::kConnectTime, 0, 2},
      {"Session With x Time: x ", LineKind::kStampOnly, 0, 0},
      {"Session With x ", LineKind::kStampOnly, 0, 0},
      {"ATDT5551234 ", LineKind::kStampOnly, 0, 0},
      {" ", LineKind::kStampOnly, 0, 0},
  };
  for (const MessageCase& c : cases) {
    char message[kMessageSize] = {};
    std::strcpy(message, c.message);
    const LineRecord record = message_record(message);
    EXPECT_EQ(record.kind, c.kind) << c.message;
    EXPECT_EQ(record.result, c.result) << c.message;
    EXPECT_EQ(record.time_fields, c.time_fields) << c.message;
    // The record of a line, which first tests the message's first bytes,
    // also behind the leftovers of a longer message.
    LogLine line{};
    std::memset(line.message, 'x', sizeof line.message);
    std::strcpy(line.message, c.message);
    const LineRecord of_line = line_record(line);
    EXPECT_EQ(of_line.kind, c.kind) << c.message;
    EXPECT_EQ(of_line.result, c.result) << c.message;
    EXPECT_EQ(of_line.time_fields, c.time_fields) << c.message;
  }
}

// The kind a message that begins with the pattern gets.
LineKind kind_of(MessageAction action) {
  switch (action) {
    case MessageAction::kProcessingNode:
      return LineKind::kProcessingNode;
    case MessageAction::kEndOfAttempt:
      return LineKind::kEndOfAttempt;
    case MessageAction::kRing:
      return LineKind::kRing;
    case MessageAction::kSessionWith:
      return LineKind::kConnectTime;
    case MessageAction::kOutcome:
      return LineKind::kOutcome;
    case MessageAction::kNoDialTone:
      return LineKind::kNoDialTone;
  }
  return LineKind::kStampOnly;
}

// Every pattern of the list, and so every outcome of the vocabulary's table,
// passes the first bytes' test and reaches its own action, in the case it is
// written in and, where it matches in either case, with every letter's case
// turned; a pattern that matches only as written fails turned.
TEST(MessageRecord, EveryPatternReachesItsAction) {
  for (const MessagePattern& pattern : kMessagePatterns) {
    std::string written(pattern.text);
    std::string turned = written;
    for (char& c : turned) {
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) c = static_cast<char>(c ^ 0x20);
    }
    for (const std::string& text : {written, turned}) {
      const bool matches = text == written || pattern.any_case;
      LogLine line{};
      std::memset(line.message, 'x', sizeof line.message);
      // A connect time follows "Session With"; every message ends in a blank.
      const std::string message =
          text + (pattern.action == MessageAction::kSessionWith ? " x Time: 1:02 " : " ");
      std::strcpy(line.message, message.c_str());
      const LineRecord record = line_record(line);
      EXPECT_EQ(record.kind, matches ? kind_of(pattern.action) : LineKind::kStampOnly) << message;
      EXPECT_EQ(record.result, matches ? pattern.result : 0) << message;
    }
  }
}

}  // namespace
