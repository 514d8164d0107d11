// The loop every decoder shares, and the decoder for a format from the
// libraries this build has.
#include "log/decoder.h"

DecodeStatus MemberDecoder::decode(DecodeBuffers& buffers, bool input_ended) {
  for (;;) {
    if (member_ended_) {
      // The input may end here; bytes behind a member must begin another.
      if (buffers.in_size == 0) return input_ended ? DecodeStatus::kDone : DecodeStatus::kGoing;
      const Step started = start_member();
      if (started == Step::kNoMemory) return DecodeStatus::kNoMemory;
      if (started == Step::kBad) return DecodeStatus::kBad;
      member_ended_ = false;
    }
    if (buffers.out_size == 0) return DecodeStatus::kGoing;
    const std::size_t in_before = buffers.in_size;
    const std::size_t out_before = buffers.out_size;
    switch (step(buffers, input_ended)) {
      case Step::kGoing:
        break;
      case Step::kMemberEnd:
        member_ended_ = true;
        continue;
      case Step::kBad:
        return DecodeStatus::kBad;
      case Step::kNoMemory:
        return DecodeStatus::kNoMemory;
    }
    // Inside a member: it wants more room, or more input, which a cut
    // member never gets.
    if (buffers.out_size == 0) return DecodeStatus::kGoing;
    if (buffers.in_size == 0) return input_ended ? DecodeStatus::kBad : DecodeStatus::kGoing;
    // Input and room left, and nothing taken or given: no step would do more.
    if (buffers.in_size == in_before && buffers.out_size == out_before) return DecodeStatus::kBad;
  }
}

std::vector<GzipLibrary> gzip_libraries() {
  std::vector<GzipLibrary> libraries;
#if defined(PAV_HAVE_ISAL)
  libraries.push_back(GzipLibrary::kFastest);
#endif
#if defined(PAV_HAVE_ZLIB)
  libraries.push_back(GzipLibrary::kZlib);
#endif
  return libraries;
}

std::unique_ptr<Decoder> make_decoder(Compression format, [[maybe_unused]] GzipLibrary gzip,
                                      [[maybe_unused]] DecoderMemory memory) {
  switch (format) {
    case Compression::kGzip:
#if defined(PAV_HAVE_ZLIB)
      if (gzip == GzipLibrary::kZlib) return make_zlib_gzip_decoder(memory);
#endif
#if defined(PAV_HAVE_ISAL)
      return make_isal_gzip_decoder();
#elif defined(PAV_HAVE_ZLIB)
      return make_zlib_gzip_decoder(memory);
#else
      return nullptr;
#endif
    case Compression::kXz:
#if defined(PAV_HAVE_LZMA)
      return make_xz_decoder(memory);
#else
      return nullptr;
#endif
    case Compression::kZstd:
#if defined(PAV_HAVE_ZSTD)
      return make_zstd_decoder(memory);
#else
      return nullptr;
#endif
    case Compression::kNone:
      break;
  }
  return nullptr;
}
