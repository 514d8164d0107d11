// zstd decoded by libzstd, frame after frame; skippable frames are passed
// over, as zstd -dc does. A window larger than kMostWindow is memory that
// cannot be had, refused before it is taken.
#define ZSTD_STATIC_LINKING_ONLY  // the decoder's own allocator
#include <zstd.h>
#include <zstd_errors.h>

#include <new>

#include "log/decoder.h"
#include "log/decoder_libraries.h"

namespace {

// The largest window, as the power of two that ZSTD_d_windowLogMax takes.
constexpr int kMostWindowLog = 28;
static_assert(kMostWindow == std::size_t{1} << kMostWindowLog);

// The output room of one call: zstd's largest block, the room zstd -dc gives.
constexpr std::size_t kStepRoom = ZSTD_BLOCKSIZE_MAX;

void* allocate(void* opaque, std::size_t size) {
  const auto* memory = static_cast<const DecoderMemory*>(opaque);
  return memory->allocate(memory->opaque, size);
}

void release(void* opaque, void* block) {
  const auto* memory = static_cast<const DecoderMemory*>(opaque);
  memory->release(memory->opaque, block);
}

class ZstdDecoder final : public MemberDecoder {
 public:
  explicit ZstdDecoder(DecoderMemory memory) : memory_(memory) {}
  ~ZstdDecoder() override { ZSTD_freeDCtx(stream_); }

  // False when libzstd could not have its memory.
  bool start() {
    stream_ = memory_.is_system()
                  ? ZSTD_createDCtx()
                  : ZSTD_createDCtx_advanced(ZSTD_customMem{allocate, release, &memory_});
    return stream_ != nullptr &&
           !ZSTD_isError(ZSTD_DCtx_setParameter(stream_, ZSTD_d_windowLogMax, kMostWindowLog));
  }

 private:
  // The next call of ZSTD_decompressStream begins the next frame.
  Step start_member() override { return Step::kGoing; }

  Step step(DecodeBuffers& buffers, bool) override {
    ZSTD_inBuffer in{buffers.in, buffers.in_size, 0};
    // At most a block's room at a time, as zstd -dc gives it: a call that
    // meets damaged data gives out nothing of what it decoded before.
    const std::size_t room = buffers.out_size < kStepRoom ? buffers.out_size : kStepRoom;
    ZSTD_outBuffer out{buffers.out, room, 0};
    // 0 once a frame is decoded and given out whole.
    const std::size_t result = ZSTD_decompressStream(stream_, &out, &in);
    buffers.in += in.pos;
    buffers.in_size -= in.pos;
    buffers.out += out.pos;
    buffers.out_size -= out.pos;
    if (ZSTD_isError(result)) {
      switch (ZSTD_getErrorCode(result)) {
        case ZSTD_error_memory_allocation:
        case ZSTD_error_frameParameter_windowTooLarge:
          return Step::kNoMemory;
        default:
          return Step::kBad;
      }
    }
    return result == 0 ? Step::kMemberEnd : Step::kGoing;
  }

  DecoderMemory memory_;
  ZSTD_DCtx* stream_ = nullptr;
};

}  // namespace

std::unique_ptr<Decoder> make_zstd_decoder(DecoderMemory memory) {
  return started_decoder<ZstdDecoder>(memory);
}
