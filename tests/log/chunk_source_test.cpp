// The log's chunks as their source gives them: a regular file's opened in any
// order and a stream's read in turns from several threads must cut the log
// into the same pieces as one cursor over the whole log.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "log/chunk_source.h"
#include "support/memory_file_system.h"

namespace {

// Lines of every length around a piece's 255 bytes and a chunk's, some with
// no line feed for longer than a chunk.
std::string log_of_lengths() {
  std::string log;
  std::uint32_t state = 7;
  for (int i = 0; i < 300; ++i) {
    state = state * 1103515245u + 12345u;
    const std::size_t length = (state >> 16) % (i % 10 == 0 ? 2000 : 300);
    log += std::string(length, static_cast<char>('a' + i % 26)) + "\n";
  }
  return log;
}

// The pieces of the cursor, joined with a mark between them.
std::string pieces_of(ChunkCursor& cursor) {
  std::string pieces;
  std::string_view piece;
  while (cursor.read_piece(piece) == PieceStatus::kPiece) pieces.append(piece).append("|");
  return pieces;
}

std::string pieces_of_whole(const std::string& log) {
  ChunkCursor cursor(log, true);
  return pieces_of(cursor);
}

std::unique_ptr<LogFile> opened(MemoryFileSystem& files, const char* name) {
  IoResult open_error;
  std::unique_ptr<LogFile> file = LogFile::open(files, name, open_error);
  EXPECT_NE(file, nullptr) << (open_error ? open_error->error_number : 0);
  return file;
}

TEST(ChunkSource, FileChunksOpenInAnyOrder) {
  MemoryFileSystem files;
  const std::string log = log_of_lengths();
  files.files["x.log"] = log;
  for (const std::size_t chunk_size : {1, 100, 255, 1000, 4096}) {
    SCOPED_TRACE(testing::Message() << "chunk size " << chunk_size);
    ChunkSource source(opened(files, "x.log"), chunk_size, 300);
    ASSERT_TRUE(source.by_index());
    const std::uint64_t chunks = source.chunks_at_open();
    ASSERT_EQ(chunks, (log.size() + chunk_size - 1) / chunk_size);
    std::vector<char> buffer(source.buffer_size());
    // A chunk behind those the size gives may be the one that meets the end.
    const std::uint64_t opened_chunks = chunks + 1;
    std::vector<std::string> pieces(opened_chunks);
    std::vector<bool> ends_log(opened_chunks);
    for (std::uint64_t index = opened_chunks; index-- > 0;) {
      OpenedChunk chunk = source.open(index, buffer.data(), source.take_turn());
      ASSERT_TRUE(chunk.cursor);
      pieces[index] = pieces_of(*chunk.cursor);
      ends_log[index] = chunk.cursor->reached_log_end();
    }
    // The log is the chunks up to the first that meets its end.
    std::string joined;
    std::uint64_t index = 0;
    for (; index < opened_chunks && !ends_log[index]; ++index) joined += pieces[index];
    ASSERT_LT(index, opened_chunks);
    joined += pieces[index];
    EXPECT_EQ(joined, pieces_of_whole(log));
  }
}

TEST(ChunkSource, StreamChunksReadInTurnsFollowTheirIndices) {
  const std::string log = log_of_lengths();
  for (const std::size_t chunk_size : {1, 100, 255, 1000, 4096}) {
    for (const int threads : {1, 4}) {
      SCOPED_TRACE(testing::Message() << "chunk size " << chunk_size << ", threads " << threads);
      MemoryFileSystem files;
      files.standard_input = log;
      ChunkSource source(opened(files, "-"), chunk_size, 0);
      ASSERT_FALSE(source.by_index());
      std::mutex gathered_mutex;
      std::map<std::uint64_t, std::string> gathered;
      std::uint64_t next_index = 0;  // claimed in the stream's turn
      const auto read_chunks = [&] {
        std::vector<char> buffer(source.buffer_size());
        for (;;) {
          ChunkSource::Turn turn = source.take_turn();
          if (source.ended(turn)) return;
          const std::uint64_t index = next_index++;
          OpenedChunk chunk = source.open(index, buffer.data(), std::move(turn));
          ASSERT_TRUE(chunk.cursor);
          std::string pieces = pieces_of(*chunk.cursor);
          const std::lock_guard lock(gathered_mutex);
          gathered[index] = std::move(pieces);
        }
      };
      std::vector<std::thread> pool;
      for (int i = 0; i < threads; ++i) pool.emplace_back(read_chunks);
      for (std::thread& thread : pool) thread.join();
      std::string joined;
      for (const auto& [index, pieces] : gathered) joined += pieces;
      EXPECT_EQ(joined, pieces_of_whole(log));
    }
  }
}

// A stream's chunk claimed under an index other than the next one's is the
// caller's fault, said at once rather than by a reader waiting for ever.
TEST(ChunkSourceDeathTest, AStreamChunkOutOfOrderIsAFault) {
#ifdef NDEBUG
  GTEST_SKIP() << "a build without assertions";
#endif
  MemoryFileSystem files;
  files.standard_input = log_of_lengths();
  ChunkSource source(opened(files, "-"), 100, 0);
  std::vector<char> buffer(source.buffer_size());
  ASSERT_TRUE(source.open(0, buffer.data(), source.take_turn()).cursor);
  EXPECT_DEATH(source.open(2, buffer.data(), source.take_turn()), "next_stream_index_");
}

}  // namespace
