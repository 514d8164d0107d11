// The loop every decoder shares, and the decoder for a format from the
// libraries this build has (log/decoder_libraries.h).
#include "log/decoder.h"

#include <string_view>

#include "log/decoder_libraries.h"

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

namespace {

// The name a gzip library has in the build's table.
const char* gzip_library_name(GzipLibrary library) {
  return library == GzipLibrary::kZlib ? "zlib" : "ISA-L";
}

}  // namespace

std::vector<GzipLibrary> gzip_libraries() {
  std::vector<GzipLibrary> libraries;
  for (const GzipLibrary library : {GzipLibrary::kIsal, GzipLibrary::kZlib}) {
    for (const DecoderLibrary& known : kDecoderLibraries) {
      if (known.format == Compression::kGzip &&
          std::string_view(known.name) == gzip_library_name(library)) {
        libraries.push_back(library);
      }
    }
  }
  return libraries;
}

const DecoderLibrary* decoder_library(Compression format, GzipLibrary gzip) {
  const DecoderLibrary* first = nullptr;
  for (const DecoderLibrary& known : kDecoderLibraries) {
    if (known.format != format) continue;
    if (format == Compression::kGzip && std::string_view(known.name) == gzip_library_name(gzip)) {
      return &known;
    }
    if (first == nullptr) first = &known;
  }
  return first;
}

std::unique_ptr<Decoder> make_decoder(Compression format, GzipLibrary gzip, DecoderMemory memory) {
  const DecoderLibrary* library = decoder_library(format, gzip);
  return library != nullptr ? library->make(memory) : nullptr;
}
