// Decoder: one compressed format's streaming decoder, which turns the
// compressed bytes, given piece by piece, into the log's bytes. Members or
// frames one after another are one log.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "log/compression.h"

// The bytes a decode step reads from and writes to; each step moves the
// fronts on past the bytes it took and gave.
struct DecodeBuffers {
  const unsigned char* in = nullptr;
  std::size_t in_size = 0;
  unsigned char* out = nullptr;
  std::size_t out_size = 0;
};

enum class DecodeStatus {
  kGoing,     // wants more input, or room for more output
  kDone,      // the input has ended, just behind a complete member
  kBad,       // damaged or cut data, or bytes that begin no member
  kNoMemory,  // the library could not have the memory it needs
};

// The most memory a log may make a decoder take for its window (zstd) or
// dictionary (xz): larger ones are refused as memory that cannot be had.
inline constexpr std::size_t kMostWindow = std::size_t{256} << 20;

// Where a decoder's library takes its memory from: the system's, or a test's
// (to make an allocation fail). allocate gives nullptr when it cannot.
struct DecoderMemory {
  void* (*allocate)(void* opaque, std::size_t size) = nullptr;
  void (*release)(void* opaque, void* block) = nullptr;
  void* opaque = nullptr;

  bool is_system() const { return allocate == nullptr; }
};

class Decoder {
 public:
  virtual ~Decoder() = default;

  // Decodes what it can of the input into the output. input_ended says that
  // the input holds the last compressed bytes: then the step ends in kDone
  // once all of them are decoded and given out, or in kBad when they end
  // inside a member.
  virtual DecodeStatus decode(DecodeBuffers& buffers, bool input_ended) = 0;
};

// The loop every format's decoder shares: members one after another, each
// decoded by calls of its library (step) until it ends; bytes behind a
// member must begin another, and the input may end only behind a member.
class MemberDecoder : public Decoder {
 public:
  DecodeStatus decode(DecodeBuffers& buffers, bool input_ended) final;

 protected:
  enum class Step {
    kGoing,      // took or gave what it could; the member goes on
    kMemberEnd,  // the member is complete and all of it given out
    kBad,
    kNoMemory,
  };

  // Makes the decoder ready for the member that begins the next input.
  virtual Step start_member() = 0;
  // One call of the library on the buffers. input_ended as for decode.
  virtual Step step(DecodeBuffers& buffers, bool input_ended) = 0;

 private:
  bool member_ended_ = false;
};

// Which library inflates gzip when the build has both.
enum class GzipLibrary { kFastest, kZlib };

// The libraries this build inflates gzip with: ISA-L (kFastest) where found,
// and zlib where found.
std::vector<GzipLibrary> gzip_libraries();

// A decoder for a format this build reads; nullptr when its memory cannot be
// had.
std::unique_ptr<Decoder> make_decoder(Compression format, GzipLibrary gzip = GzipLibrary::kFastest,
                                      DecoderMemory memory = {});

// A new decoder of type T, started by its start(); nullptr when its memory
// cannot be had.
template <class T>
std::unique_ptr<Decoder> started_decoder(DecoderMemory memory) {
  std::unique_ptr<T> decoder(new (std::nothrow) T(memory));
  if (decoder == nullptr || !decoder->start()) return nullptr;
  return decoder;
}

// The decoders of each library, in files of their own. ISA-L allocates
// nothing of its own.
std::unique_ptr<Decoder> make_isal_gzip_decoder();
std::unique_ptr<Decoder> make_zlib_gzip_decoder(DecoderMemory memory);
std::unique_ptr<Decoder> make_xz_decoder(DecoderMemory memory);
std::unique_ptr<Decoder> make_zstd_decoder(DecoderMemory memory);
