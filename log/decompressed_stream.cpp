// Decoding a compressed log on a thread of its own; its design is told in
// decompressed_stream.h.
#include "log/decompressed_stream.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Decompressed bytes a block holds: a chunk of the pool's reads.
constexpr std::size_t kBlockSize = 256 * 1024;
// Blocks decoded ahead of the reader.
constexpr std::size_t kBlocks = 8;
// A side that waits is woken once half the ring is its to use (or the log's
// end is): each wake-up costs the waking thread a system call, and the
// decoding thread is the one that sets the pace.
constexpr std::size_t kWakeAfter = kBlocks / 2;
constexpr std::size_t kInputSize = kCompressedReadSize;

}  // namespace

DecompressedStream::DecompressedStream(std::unique_ptr<LogFile> file, Compression format,
                                       DecodeOptions options)
    : file_(std::move(file)) {
  decoder_ = make_decoder(format, options.gzip, options.memory);
  input_.reset(new (std::nothrow) unsigned char[kInputSize]);
  blocks_.reset(new (std::nothrow) Block[kBlocks]);
  bool have_all = decoder_ != nullptr && input_ != nullptr && blocks_ != nullptr;
  for (std::size_t i = 0; have_all && i < kBlocks; ++i) {
    blocks_[i].bytes.reset(new (std::nothrow) unsigned char[kBlockSize]);
    have_all = blocks_[i].bytes != nullptr;
  }
  if (!have_all) {
    // Memory that cannot be had is a read error, met by the first read.
    finished_ = true;
    final_end_ = BlockEnd::kFailed;
    final_error_ = IoError{IoOperation::kRead, {}, ENOMEM};
    return;
  }
  if (!options.own_thread) return;
  // Should the system give no thread, read_next decodes each block itself.
  thread_.start(&DecompressedStream::run_decoder, this, Thread::kSystemStack);
}

DecompressedStream::~DecompressedStream() {
  {
    MutexLock lock(mutex_);
    stop_ = true;
  }
  block_free_.notify_all();
  thread_.join();
}

void* DecompressedStream::run_decoder(void* stream) {
  static_cast<DecompressedStream*>(stream)->decode_blocks();
  return nullptr;
}

void DecompressedStream::decode_blocks() {
  for (std::uint64_t n = 0;; ++n) {
    {
      MutexLock lock(mutex_);
      if (!stop_ && n >= taken_ + kBlocks) {
        decoder_waiting_ = true;
        while (!stop_ && n + kWakeAfter >= taken_ + kBlocks) block_free_.wait(mutex_);
        decoder_waiting_ = false;
      }
      if (stop_) return;
    }
    const bool more = fill_block(blocks_[n % kBlocks]);
    bool wake = false;
    {
      MutexLock lock(mutex_);
      filled_ = n + 1;
      wake = reader_waiting_ && (!more || filled_ >= taken_ + kWakeAfter);
    }
    if (wake) block_filled_.notify_one();
    if (!more) return;
  }
}

void DecompressedStream::read_input() {
  const ReadResult read = file_->read_next(reinterpret_cast<char*>(input_.get()), kInputSize);
  input_next_ = input_.get();
  input_left_ = read.got;
  if (read.failed()) {
    input_error_ = read.error;
  } else if (read.at_end) {
    input_ended_ = true;
  }
}

bool DecompressedStream::fill_block(Block& block) {
  DecodeBuffers buffers;
  buffers.out = block.bytes.get();
  buffers.out_size = kBlockSize;
  block.end = BlockEnd::kMore;
  block.error.reset();
  while (buffers.out_size > 0 && block.end == BlockEnd::kMore) {
    if (input_left_ == 0 && !input_ended_) {
      // The bytes read before a failed read are decoded first.
      if (input_error_) {
        block.end = BlockEnd::kFailed;
        block.error = input_error_;
        break;
      }
      read_input();
    }
    buffers.in = input_next_;
    buffers.in_size = input_left_;
    const DecodeStatus status = decoder_->decode(buffers, input_ended_);
    input_next_ = buffers.in;
    input_left_ = buffers.in_size;
    switch (status) {
      case DecodeStatus::kGoing:
        break;
      case DecodeStatus::kDone:
        block.end = BlockEnd::kLogEnd;
        break;
      case DecodeStatus::kBad:
        block.end = BlockEnd::kFailed;
        block.error = IoError{IoOperation::kRead, {}, EBADMSG};
        break;
      case DecodeStatus::kNoMemory:
        block.end = BlockEnd::kFailed;
        block.error = IoError{IoOperation::kRead, {}, ENOMEM};
        break;
    }
  }
  block.size = kBlockSize - buffers.out_size;
  return block.end == BlockEnd::kMore;
}

ReadResult DecompressedStream::read_next(char* buffer, std::size_t size) {
  ReadResult result;
  while (result.got < size) {
    if (finished_) {
      result.at_end = final_end_ == BlockEnd::kLogEnd;
      result.error = final_error_;
      return result;
    }
    std::uint64_t current = 0;
    {
      MutexLock lock(mutex_);
      current = taken_;
      if (thread_.running()) {
        if (current == filled_) {
          reader_waiting_ = true;
          while (current >= filled_) block_filled_.wait(mutex_);
          reader_waiting_ = false;
        }
      } else if (current == filled_) {
        lock.unlock();
        fill_block(blocks_[current % kBlocks]);
        lock.lock();
        filled_ = current + 1;
      }
    }
    const Block& block = blocks_[current % kBlocks];
    const std::size_t left = block.size - offset_;
    const std::size_t wanted = size - result.got;
    const std::size_t taken = left < wanted ? left : wanted;
    std::memcpy(buffer + result.got, block.bytes.get() + offset_, taken);
    result.got += taken;
    offset_ += taken;
    if (offset_ < block.size) continue;
    if (block.end != BlockEnd::kMore) {
      finished_ = true;
      final_end_ = block.end;
      final_error_ = block.error;
      continue;
    }
    offset_ = 0;
    bool wake = false;
    {
      MutexLock lock(mutex_);
      taken_ = current + 1;
      wake = decoder_waiting_ && filled_ + kWakeAfter < taken_ + kBlocks;
    }
    if (wake) block_free_.notify_one();
  }
  return result;
}
