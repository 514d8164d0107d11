// DecompressedStream: a compressed log's bytes as a stream, decoded on a
// thread of its own ahead of the threads that split them.
//
// Design: one decoding thread reads the compressed file in order and fills a
// ring of kBlocks blocks of decompressed bytes; the reader (whichever pool
// thread holds the stream's order) copies them out through read_next.
// - Ownership: the file, the decoder and the input buffer belong to the
//   decoding thread. Block n (in blocks_[n % kBlocks]) belongs to the decoder
//   while taken_ <= n and n == filled_ and n < taken_ + kBlocks, and to the
//   reader while taken_ == n < filled_; the counters alone are shared, under
//   mutex_, so each block's bytes are written and read without the lock.
// - One lock, mutex_, which guards the counters and the waiting flags (the
//   members marked GUARDED_BY, checked by clang's thread-safety analysis);
//   it is never held while decoding, reading the file or copying bytes. A
//   side that waits says so, and is woken only once half the ring is its
//   own (or the log has ended), not block by block. The reader takes it
//   while holding the stream's turn (ChunkSource's lock), never the other
//   way round, and holds no other lock with it.
// - Order: blocks are filled and taken in the log's order; the block that
//   ends the log (its end, or a failure) is the last one filled.
// - Stopping: the destructor sets stop_; the decoder stops after the block
//   it is filling, and is joined.
// - The decoding thread is a Thread (platform/thread.h) with the system's
//   own stack size, not the pool's small one: how deep the compression
//   libraries' calls run is theirs to choose.
// Without a thread, read_next fills each block itself when it needs one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "log/compression.h"
#include "log/decoder.h"
#include "log/log_file.h"
#include "log/stream_source.h"
#include "platform/mutex.h"
#include "platform/thread.h"
#include "platform/thread_annotations.h"

// Compressed bytes one read of the file takes.
inline constexpr std::size_t kCompressedReadSize = 128 * 1024;

// How a compressed log is decoded; every setting gives the same bytes.
struct DecodeOptions {
  // The library that inflates gzip, where the build has a choice.
  GzipLibrary gzip = GzipLibrary::kIsal;
  // Decode on a thread of the stream's own, ahead of the reader; without
  // one, read_next decodes each block on the reader's thread when it is
  // wanted (for a caller that runs on one thread alone).
  bool own_thread = true;
  // Where the decoder's library takes its memory from: the system's, unless
  // the caller hands in an allocator of its own.
  DecoderMemory memory{};
};

class DecompressedStream final : public StreamSource {
 public:
  // Starts decoding the file, whose first bytes are format's magic, from its
  // first byte on. Should the system not start the thread, read_next decodes
  // each block itself; should memory be short, the first read fails with
  // ENOMEM.
  DecompressedStream(std::unique_ptr<LogFile> file, Compression format,
                     DecodeOptions options = {});
  // Stops the thread after the block it is decoding.
  ~DecompressedStream() override;
  DecompressedStream(const DecompressedStream&) = delete;
  DecompressedStream& operator=(const DecompressedStream&) = delete;

  // The next decompressed bytes. Damaged or cut data, and bytes behind the
  // last member that begin no member, fail with EBADMSG after the bytes
  // before them; a failed read of the file fails with its errno.
  ReadResult read_next(char* buffer, std::size_t size) override EXCLUDES(mutex_);

 private:
  enum class BlockEnd : std::uint8_t { kMore, kLogEnd, kFailed };

  // One block of decompressed bytes, and how the log goes on behind it.
  struct Block {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
    BlockEnd end = BlockEnd::kMore;
    IoResult error;  // with end kFailed
  };

  // The decoding thread: fills blocks until the log ends or fails.
  static void* run_decoder(void* stream);
  void decode_blocks() EXCLUDES(mutex_);
  // Fills block with the next decompressed bytes; false once it ends the log.
  bool fill_block(Block& block);
  // Reads the next compressed bytes into the input buffer.
  void read_input();

  // The decoding side, owned by the decoding thread (or by read_next when
  // there is none).
  std::unique_ptr<LogFile> file_;
  std::unique_ptr<Decoder> decoder_;
  std::unique_ptr<unsigned char[]> input_;
  const unsigned char* input_next_ = nullptr;
  std::size_t input_left_ = 0;
  bool input_ended_ = false;   // the file's end was read
  IoResult input_error_;       // a failed read of the file

  // The reader's side.
  std::size_t offset_ = 0;   // bytes of the current block already given out
  bool finished_ = false;    // the last block has been given out
  BlockEnd final_end_ = BlockEnd::kLogEnd;
  IoResult final_error_;

  // Shared, under mutex_: block number n lives in blocks_[n % size]; the
  // decoder fills block filled_ once it is behind taken_ + size, the reader
  // reads block taken_ once it is before filled_. The blocks themselves are
  // not under the lock: each belongs to one side at a time, by the counters.
  Mutex mutex_;
  ConditionVariable block_filled_;
  ConditionVariable block_free_;
  std::unique_ptr<Block[]> blocks_;
  std::uint64_t filled_ GUARDED_BY(mutex_) = 0;
  std::uint64_t taken_ GUARDED_BY(mutex_) = 0;
  bool stop_ GUARDED_BY(mutex_) = false;
  bool decoder_waiting_ GUARDED_BY(mutex_) = false;  // for a free block
  bool reader_waiting_ GUARDED_BY(mutex_) = false;   // for a filled block
  // Started by the constructor, joined by the destructor; the reader asks
  // whether it runs.
  Thread thread_;
};
