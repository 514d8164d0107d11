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

class Decoder {
 public:
  virtual ~Decoder() = default;

  // Decodes what it can of the input into the output. input_ended says that
  // the input holds the last compressed bytes: then the step ends in kDone
  // once all of them are decoded and given out, or in kBad when they end
  // inside a member.
  virtual DecodeStatus decode(DecodeBuffers& buffers, bool input_ended) = 0;
};

// Which library inflates gzip when the build has both.
enum class GzipLibrary { kFastest, kZlib };

// The libraries this build inflates gzip with: ISA-L (kFastest) where found,
// and zlib where found.
std::vector<GzipLibrary> gzip_libraries();

// A decoder for a format this build reads; nullptr when its memory cannot be
// had.
std::unique_ptr<Decoder> make_decoder(Compression format, GzipLibrary gzip = GzipLibrary::kFastest);

// A new decoder of type T, started by its start(); nullptr when its memory
// cannot be had.
template <class T>
std::unique_ptr<Decoder> started_decoder() {
  std::unique_ptr<T> decoder(new (std::nothrow) T());
  if (decoder == nullptr || !decoder->start()) return nullptr;
  return decoder;
}

// The decoders of each library, in files of their own.
std::unique_ptr<Decoder> make_isal_gzip_decoder();
std::unique_ptr<Decoder> make_zlib_gzip_decoder();
std::unique_ptr<Decoder> make_xz_decoder();
std::unique_ptr<Decoder> make_zstd_decoder();
