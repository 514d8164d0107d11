// The decoders when memory is short: a failed allocation of a library's
// memory, at any point, is memory that cannot be had (ENOMEM), never damaged
// data, and a decoder that cannot be made at all fails the stream's first
// read the same way.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "log/compression.h"
#include "log/decoder.h"
#include "log/decompressed_stream.h"
#include "platform/linux_file_system.h"
#include "support/compressed_files.h"
#include "support/test_files.h"

namespace {

// Memory that fails the failing-th allocation (counted from 1) and gives the
// others from the system.
struct FailingMemory {
  int failing = 0;
  int allocations = 0;

  static void* allocate(void* opaque, std::size_t size) {
    auto* memory = static_cast<FailingMemory*>(opaque);
    if (++memory->allocations == memory->failing) return nullptr;
    return std::malloc(size);
  }
  static void release(void*, void* block) { std::free(block); }

  DecoderMemory seam() { return {allocate, release, this}; }
};

struct Way {
  Compression format;
  GzipLibrary gzip;
  const char* name;
};

// The libraries that take memory of their own (ISA-L takes none).
std::vector<Way> allocating_ways() {
  std::vector<Way> ways;
  for (Compression format : formats_read()) {
    if (format == Compression::kXz) ways.push_back({format, GzipLibrary::kIsal, "xz"});
    if (format == Compression::kZstd) ways.push_back({format, GzipLibrary::kIsal, "zstd"});
  }
  for (GzipLibrary library : gzip_libraries()) {
    if (library == GzipLibrary::kZlib) ways.push_back({Compression::kGzip, library, "gzip (zlib)"});
  }
  return ways;
}

// Everything the stream gives, read in 64 KiB parts, and its errno at the end.
struct Drained {
  std::string bytes;
  int error_number = 0;
};

Drained drain(const std::filesystem::path& file, const Way& way, DecoderMemory memory,
              bool own_thread) {
  LinuxFileSystem files;
  IoResult open_error;
  DecompressedStream stream(LogFile::open(files, file.c_str(), open_error), way.format,
                            DecodeOptions{way.gzip, own_thread, memory});
  Drained drained;
  std::string buffer(64 * 1024, '\0');
  for (;;) {
    const ReadResult read = stream.read_next(buffer.data(), buffer.size());
    drained.bytes.append(buffer, 0, read.got);
    if (read.failed()) drained.error_number = read.error->error_number;
    if (read.failed() || read.at_end) return drained;
  }
}

TEST(Decoder, EveryFailedAllocationIsMemoryThatCannotBeHadNeverDamagedData) {
  if (allocating_ways().empty()) GTEST_SKIP() << "no library here takes memory of its own";
  ScratchDir dir;
  std::string log;
  while (log.size() < 400'000) log += read_fixture("report_example.log");
  for (const Way& way : allocating_ways()) {
    const std::filesystem::path file = dir.path / "log";
    write_file(file, compressed_bytes(dir.path, log, way.format));
    // Each allocation in turn fails, until one run makes no more of them.
    for (int failing = 1;; ++failing) {
      FailingMemory memory{failing};
      const Drained drained = drain(file, way, memory.seam(), failing % 2 == 0);
      if (memory.allocations < failing) {
        EXPECT_EQ(drained.error_number, 0) << way.name;
        EXPECT_TRUE(drained.bytes == log) << way.name;
        break;
      }
      EXPECT_EQ(drained.error_number, ENOMEM) << way.name << ", allocation " << failing;
      EXPECT_TRUE(log.starts_with(drained.bytes)) << way.name << ", allocation " << failing;
      ASSERT_LT(failing, 100) << way.name;
    }
  }
}

TEST(Decoder, ADecoderThatCannotBeMadeFailsTheFirstReadWithNoMemory) {
  if (allocating_ways().empty()) GTEST_SKIP() << "no library here takes memory of its own";
  ScratchDir dir;
  const std::string log = read_fixture("report_example.log");
  for (const Way& way : allocating_ways()) {
    const std::filesystem::path file = dir.path / "log";
    write_file(file, compressed_bytes(dir.path, log, way.format));
    FailingMemory first{1};
    EXPECT_EQ(make_decoder(way.format, way.gzip, first.seam()), nullptr) << way.name;
    // On the decoding thread and without one.
    for (bool own_thread : {true, false}) {
      FailingMemory memory{1};
      const Drained drained = drain(file, way, memory.seam(), own_thread);
      EXPECT_EQ(drained.error_number, ENOMEM) << way.name;
      EXPECT_EQ(drained.bytes, "") << way.name;
    }
  }
}

}  // namespace
