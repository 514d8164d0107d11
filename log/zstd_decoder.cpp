// zstd decoded by libzstd, frame after frame.
#include <zstd.h>
#include <zstd_errors.h>

#include <new>

#include "log/decoder.h"

namespace {

class ZstdDecoder final : public Decoder {
 public:
  ~ZstdDecoder() override { ZSTD_freeDStream(stream_); }

  // False when libzstd could not have its memory.
  bool start() {
    stream_ = ZSTD_createDStream();
    return stream_ != nullptr && !ZSTD_isError(ZSTD_initDStream(stream_));
  }

  DecodeStatus decode(DecodeBuffers& buffers, bool input_ended) override {
    for (;;) {
      if (frame_ended_ && buffers.in_size == 0) {
        return input_ended ? DecodeStatus::kDone : DecodeStatus::kGoing;
      }
      if (buffers.out_size == 0) return DecodeStatus::kGoing;
      ZSTD_inBuffer in{buffers.in, buffers.in_size, 0};
      ZSTD_outBuffer out{buffers.out, buffers.out_size, 0};
      // 0 once a frame is decoded and given out whole; the next call starts
      // the next frame.
      const std::size_t result = ZSTD_decompressStream(stream_, &out, &in);
      buffers.in += in.pos;
      buffers.in_size -= in.pos;
      buffers.out += out.pos;
      buffers.out_size -= out.pos;
      if (ZSTD_isError(result)) {
        return ZSTD_getErrorCode(result) == ZSTD_error_memory_allocation ? DecodeStatus::kNoMemory
                                                                          : DecodeStatus::kBad;
      }
      frame_ended_ = result == 0;
      if (frame_ended_) continue;
      if (buffers.in_size == 0 && buffers.out_size > 0) {
        return input_ended ? DecodeStatus::kBad : DecodeStatus::kGoing;
      }
    }
  }

 private:
  ZSTD_DStream* stream_ = nullptr;
  bool frame_ended_ = false;
};

}  // namespace

std::unique_ptr<Decoder> make_zstd_decoder() {
  return started_decoder<ZstdDecoder>();
}
