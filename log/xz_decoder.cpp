// xz decoded by liblzma, stream after stream with their padding, as xz -dc
// reads them. A reserved check ID is damaged data; a dictionary larger than
// kMostWindow is memory that cannot be had, refused before it is taken.
#include <lzma.h>

#include <cstdint>
#include <new>

#include "log/decoder.h"
#include "log/decoder_libraries.h"

namespace {

// The memory the decoder may use: the largest dictionary allowed, and room
// for the decoder's own state beside it. Dictionary sizes step from 256 MiB
// to 384 MiB, so any room below 128 MiB draws the line at 256 MiB.
constexpr std::uint64_t kMemoryLimit = kMostWindow + (std::uint64_t{16} << 20);

void* allocate(void* opaque, std::size_t items, std::size_t size) {
  const auto* memory = static_cast<const DecoderMemory*>(opaque);
  return memory->allocate(memory->opaque, items * size);
}

void release(void* opaque, void* block) {
  const auto* memory = static_cast<const DecoderMemory*>(opaque);
  memory->release(memory->opaque, block);
}

class XzDecoder final : public MemberDecoder {
 public:
  explicit XzDecoder(DecoderMemory memory) : memory_(memory) {}
  ~XzDecoder() override { lzma_end(&stream_); }

  // False when liblzma could not have its memory.
  bool start() {
    if (!memory_.is_system()) {
      allocator_ = {allocate, release, &memory_};
      stream_.allocator = &allocator_;
    }
    // A check ID that liblzma does not know is told, not passed over.
    return lzma_stream_decoder(&stream_, kMemoryLimit,
                               LZMA_CONCATENATED | LZMA_TELL_UNSUPPORTED_CHECK) == LZMA_OK;
  }

 private:
  // The streams one after another are one member to liblzma.
  Step start_member() override { return Step::kBad; }

  Step step(DecodeBuffers& buffers, bool input_ended) override {
    stream_.next_in = buffers.in;
    stream_.avail_in = buffers.in_size;
    stream_.next_out = buffers.out;
    stream_.avail_out = buffers.out_size;
    // The concatenated decoder knows that the last stream ended only when
    // told that no input follows.
    const lzma_ret result = lzma_code(&stream_, input_ended ? LZMA_FINISH : LZMA_RUN);
    buffers.in = stream_.next_in;
    buffers.in_size = stream_.avail_in;
    buffers.out = stream_.next_out;
    buffers.out_size = stream_.avail_out;
    switch (result) {
      case LZMA_STREAM_END:
        return Step::kMemberEnd;
      case LZMA_OK:
      case LZMA_BUF_ERROR:  // no progress possible without more input or room
        return Step::kGoing;
      case LZMA_MEM_ERROR:
      case LZMA_MEMLIMIT_ERROR:
        return Step::kNoMemory;
      default:  // damaged data, and LZMA_UNSUPPORTED_CHECK
        return Step::kBad;
    }
  }

  DecoderMemory memory_;
  lzma_allocator allocator_{};
  lzma_stream stream_ = LZMA_STREAM_INIT;
};

}  // namespace

std::unique_ptr<Decoder> make_xz_decoder(DecoderMemory memory) {
  return started_decoder<XzDecoder>(memory);
}
