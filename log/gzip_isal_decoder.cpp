// gzip inflated by ISA-L's streaming isal_inflate, member after member.
#include <isa-l/igzip_lib.h>

#include <new>

#include "log/decoder.h"

namespace {

class IsalGzipDecoder final : public Decoder {
 public:
  IsalGzipDecoder() { start_member(); }

  DecodeStatus decode(DecodeBuffers& buffers, bool input_ended) override {
    for (;;) {
      if (member_ended_) {
        if (buffers.in_size == 0) return input_ended ? DecodeStatus::kDone : DecodeStatus::kGoing;
        // More bytes behind a member: they must be another member.
        start_member();
      }
      if (buffers.out_size == 0) return DecodeStatus::kGoing;
      state_.next_in = const_cast<unsigned char*>(buffers.in);
      state_.avail_in = static_cast<std::uint32_t>(buffers.in_size);
      state_.next_out = buffers.out;
      state_.avail_out = static_cast<std::uint32_t>(buffers.out_size);
      const int result = isal_inflate(&state_);
      buffers.in = state_.next_in;
      buffers.in_size = state_.avail_in;
      const std::size_t given = buffers.out_size - state_.avail_out;
      buffers.out += given;
      buffers.out_size = state_.avail_out;
      if (result != ISAL_DECOMP_OK) return DecodeStatus::kBad;
      if (state_.block_state == ISAL_BLOCK_FINISH) {
        member_ended_ = true;
        continue;
      }
      // Inside a member: it wants more input or more room.
      if (buffers.in_size == 0 && buffers.out_size > 0) {
        return input_ended ? DecodeStatus::kBad : DecodeStatus::kGoing;
      }
      if (buffers.out_size == 0) return DecodeStatus::kGoing;
    }
  }

 private:
  void start_member() {
    isal_inflate_init(&state_);
    // The gzip header is read and the trailer's CRC and length are checked.
    state_.crc_flag = ISAL_GZIP;
    member_ended_ = false;
  }

  inflate_state state_{};
  bool member_ended_ = false;
};

}  // namespace

std::unique_ptr<Decoder> make_isal_gzip_decoder() {
  return std::unique_ptr<Decoder>(new (std::nothrow) IsalGzipDecoder());
}
