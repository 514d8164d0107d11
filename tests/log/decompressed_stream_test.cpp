// Decompressing a log as it is read: for every format and gzip library the
// build has, the bytes are those the format's own tool gives, over members
// one after another and across blocks; damaged, cut or trailing data fails
// with EBADMSG after a prefix of the log, and a failed read of the file with
// its own error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "log/compression.h"
#include "log/decoder.h"
#include "log/decompressed_stream.h"
#include "log/log_file.h"
#include "platform/linux_file_system.h"
#include "support/compressed_files.h"
#include "support/faulty_file_system.h"
#include "support/test_files.h"
#include "support/zstd_frame_layout.h"

namespace {

// A way to decode: a format, and for gzip the library.
struct Way {
  Compression format;
  GzipLibrary gzip;
};

std::vector<Way> every_way() {
  std::vector<Way> ways;
  for (Compression format : formats_read()) {
    if (format != Compression::kGzip) {
      ways.push_back({format, GzipLibrary::kIsal});
      continue;
    }
    for (GzipLibrary library : gzip_libraries()) ways.push_back({format, library});
  }
  return ways;
}

std::string way_name(const Way& way) {
  return std::string(format_name(way.format)) + (way.gzip == GzipLibrary::kZlib ? " (zlib)" : "");
}

// Everything a stream gives, read size bytes at a time, and how it ended.
struct Drained {
  std::string bytes;
  bool at_end = false;
  int error_number = 0;
};

Drained drain(const std::filesystem::path& file, const Way& way, std::size_t size,
              ReadFault fault = {}, bool own_thread = true) {
  LinuxFileSystem system;
  FaultyFileSystem files(system, fault);
  IoResult open_error;
  std::unique_ptr<LogFile> log = LogFile::open(files, file.c_str(), open_error);
  DecompressedStream stream(std::move(log), way.format, DecodeOptions{way.gzip, own_thread, {}});
  Drained drained;
  std::string buffer(size, '\0');
  for (;;) {
    const ReadResult read = stream.read_next(buffer.data(), size);
    drained.bytes.append(buffer, 0, read.got);
    if (read.failed()) {
      drained.error_number = read.error->error_number;
      // Every read from then on fails the same way.
      EXPECT_TRUE(stream.read_next(buffer.data(), size).failed());
      return drained;
    }
    if (read.at_end) {
      drained.at_end = true;
      return drained;
    }
    EXPECT_EQ(read.got, size);
  }
}

// Lines of every length, a few megabytes of them, so that a member spans
// many blocks of input and output.
std::string long_log() {
  std::string log;
  for (int i = 0; log.size() < 3'000'000; ++i) {
    log += log_line("07 Mar 10:" + std::to_string(10 + i % 50) + ":00",
                    "Line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 300), 'x'));
  }
  return log;
}

TEST(DecompressedStream, GivesTheBytesOfEveryMemberForEveryFormatAndLibrary) {
  ScratchDir dir;
  const std::string first = read_fixture("report_example.log");
  const std::string second = long_log();
  struct Input {
    const char* name;
    std::vector<std::string> members;
  };
  const Input inputs[] = {
      {"one member", {first}},
      {"two members", {first, second}},
      {"an empty member between two", {first, "", first}},
      {"a long member", {second}},
  };
  for (const Way& way : every_way()) {
    for (const Input& input : inputs) {
      const std::filesystem::path file = dir.path / "log";
      std::string whole;
      std::string compressed;
      for (const std::string& member : input.members) {
        whole += member;
        compressed += compressed_bytes(dir.path, member, way.format);
      }
      write_file(file, compressed);
      // Read in small parts and in a pool's, and without a thread of its own
      // (as when the system starts none).
      for (const auto& [size, own_thread] : {std::pair{std::size_t{1000}, true},
                                             std::pair{std::size_t{256 * 1024}, true},
                                             std::pair{std::size_t{100 * 1024}, false}}) {
        const Drained drained = drain(file, way, size, {}, own_thread);
        EXPECT_TRUE(drained.at_end) << way_name(way) << ", " << input.name;
        EXPECT_EQ(drained.error_number, 0) << way_name(way) << ", " << input.name;
        EXPECT_TRUE(drained.bytes == whole)
            << way_name(way) << ", " << input.name << ": " << drained.bytes.size() << " bytes of "
            << whole.size();
      }
    }
  }
}

TEST(DecompressedStream, DamagedCutOrTrailingDataFailsWithBadMessageAfterAPrefix) {
  ScratchDir dir;
  const std::string log = long_log();
  for (const Way& way : every_way()) {
    const std::string good = compressed_bytes(dir.path, log, way.format);
    std::string changed = good;
    changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 0x55);
    struct Case {
      const char* name;
      std::string bytes;
    };
    const Case cases[] = {
        {"cut after its magic", good.substr(0, 6)},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"without its last byte", good.substr(0, good.size() - 1)},
        {"a changed byte", changed},
        {"text behind the member", good + "trailing text\n"},
        {"the start of a member behind it", good + good.substr(0, 8)},
    };
    for (const Case& c : cases) {
      const std::filesystem::path file = dir.path / "log";
      write_file(file, c.bytes);
      const Drained drained = drain(file, way, 64 * 1024);
      EXPECT_FALSE(drained.at_end) << way_name(way) << ", " << c.name;
      EXPECT_EQ(drained.error_number, EBADMSG) << way_name(way) << ", " << c.name;
      // A changed byte may give changed bytes before the check finds it.
      if (c.bytes != changed) {
        EXPECT_TRUE(log.starts_with(drained.bytes)) << way_name(way) << ", " << c.name;
      }
    }
  }
}

// zstd frames of every kind of block (compressed, raw for bytes that do not
// compress, RLE for a run of one byte), with their content size stated or
// not (and then in one segment, its window the content), without a
// checksum, and behind a skippable frame longer than a read: each is read
// whole, its blocks and headers cut by the reads wherever they fall.
TEST(DecompressedStream, ZstdFramesOfEveryKindAreReadWhole) {
  if (!is_read(Compression::kZstd)) GTEST_SKIP() << "no zstd in this build";
  ScratchDir dir;
  const std::string text = long_log();
  std::string noise;
  std::uint64_t state = 88172645463325252ULL;
  while (noise.size() < 700'000) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    noise += static_cast<char>(state & 0xff);
  }
  const std::string mixed = text.substr(0, 300'000) + noise.substr(0, 300'000) +
                            std::string(400'000, '-') + text.substr(300'000, 300'000);
  const std::string sizes = " --stream-size=" + std::to_string(mixed.size());
  const std::string small = text.substr(0, 5'000);
  struct Input {
    const char* name;
    std::string log;
    std::string frames;
  };
  const Input inputs[] = {
      {"bytes that do not compress", noise, compressed_by(dir.path, noise, "zstd -q -c")},
      {"text, noise and a run", mixed, compressed_by(dir.path, mixed, "zstd -q -c")},
      {"its content size stated", mixed, compressed_by(dir.path, mixed, "zstd -q -c" + sizes)},
      {"one segment", small,
       compressed_by(dir.path, small, "zstd -q -c --stream-size=" + std::to_string(small.size()))},
      {"no checksum", mixed, compressed_by(dir.path, mixed, "zstd -q -c --no-check")},
      {"behind a long skippable frame", mixed,
       padded_member(compressed_bytes(dir.path, mixed, Compression::kZstd), Compression::kZstd,
                     compressed_bytes(dir.path, mixed, Compression::kZstd).size() + 300'000)},
  };
  const Way zstd{Compression::kZstd, GzipLibrary::kIsal};
  for (const Input& input : inputs) {
    // The tool reads it whole, to the same bytes.
    ASSERT_TRUE(compressed_by(dir.path, input.frames, "zstd -q -dc") == input.log) << input.name;
    write_file(dir.path / "log", input.frames);
    for (const auto& [size, own_thread] : {std::pair{std::size_t{1000}, true},
                                           std::pair{std::size_t{256 * 1024}, true},
                                           std::pair{std::size_t{100 * 1024}, false}}) {
      const Drained drained = drain(dir.path / "log", zstd, size, {}, own_thread);
      EXPECT_TRUE(drained.at_end) << input.name << ": error " << drained.error_number;
      EXPECT_TRUE(drained.bytes == input.log)
          << input.name << ": " << drained.bytes.size() << " bytes of " << input.log.size();
    }
  }
  // The frames hold blocks of each kind, and the headers what they are said to.
  std::vector<unsigned> kinds;
  const std::string& frame = inputs[1].frames;
  for (const std::size_t at : zstd_frame_layout(frame).blocks) {
    kinds.push_back((static_cast<unsigned char>(frame[at]) >> 1) & 3);
  }
  for (const unsigned kind : {0u, 1u, 2u}) {
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end())
        << "no block of kind " << kind;
  }
  EXPECT_EQ(static_cast<unsigned char>(inputs[2].frames[4]) >> 6, 2u) << "no 4-byte content size";
  EXPECT_NE(static_cast<unsigned char>(inputs[3].frames[4]) & 0x20, 0u) << "not one segment";
  EXPECT_FALSE(zstd_frame_layout(inputs[4].frames).has_checksum);
  // The frames of first blocks that the tests decode by the tool, made of
  // frames that state their content size, in one segment or not.
  for (const Input* input : {&inputs[2], &inputs[3]}) {
    const std::size_t blocks = zstd_frame_layout(input->frames).blocks.size();
    EXPECT_TRUE(zstd_blocks_before(dir.path, input->frames, blocks) == input->log) << input->name;
    EXPECT_TRUE(input->log.starts_with(zstd_blocks_before(dir.path, input->frames, 1)))
        << input->name;
  }
}

// A zstd frame with a byte changed in one of its blocks, each block in turn
// (in its header, and in the middle of its content): every byte of the
// blocks before that one comes out before the failure, however the reads
// cut them, since those blocks decode soundly. What the damaged block gives,
// should libzstd not see the damage there, is past the test's reach; the
// content checksum then fails the frame. With the checksum itself changed,
// the whole log comes out first.
TEST(DecompressedStream, DamagedZstdBlocksFailAfterEveryByteOfTheBlocksBeforeThem) {
  if (!is_read(Compression::kZstd)) GTEST_SKIP() << "no zstd in this build";
  ScratchDir dir;
  const std::string log = long_log();
  const std::string frame = compressed_bytes(dir.path, log, Compression::kZstd);
  const ZstdFrameLayout layout = zstd_frame_layout(frame);
  ASSERT_GE(layout.blocks.size(), 8u);
  ASSERT_TRUE(layout.has_checksum);
  const Way zstd{Compression::kZstd, GzipLibrary::kIsal};
  const std::filesystem::path file = dir.path / "log";
  // The frame alone, and behind a short frame, so that its blocks of 128 KiB
  // end elsewhere than at the ends of the stream's blocks.
  const std::string short_log = log.substr(0, 1000);
  const std::string short_frame = compressed_bytes(dir.path, short_log, Compression::kZstd);
  std::size_t short_reads = 0;
  for (const bool behind_short : {false, true}) {
    const std::string first = behind_short ? short_frame : "";
    const std::string first_log = behind_short ? short_log : "";
    for (std::size_t block = 0; block < layout.blocks.size(); ++block) {
      const std::string before = first_log + zstd_blocks_before(dir.path, frame, block);
      ASSERT_TRUE((first_log + log).starts_with(before)) << "block " << block;
      const std::size_t begin = layout.blocks[block];
      for (const std::size_t at : {begin, (begin + 3 + layout.block_end(block)) / 2}) {
        std::string changed = frame;
        changed[at] = static_cast<char>(changed[at] ^ 0x55);
        write_file(file, first + changed);
        // Reads of the pool's size on the decoding thread, and of another
        // size without it.
        for (const auto& [size, own_thread] : {std::pair{std::size_t{256 * 1024}, true},
                                               std::pair{std::size_t{100 * 1024}, false}}) {
          const Drained drained = drain(file, zstd, size, {}, own_thread);
          const std::string what = std::string(behind_short ? "behind a short frame, " : "") +
                                   "block " + std::to_string(block) + ", byte " +
                                   std::to_string(at);
          EXPECT_EQ(drained.error_number, EBADMSG) << what;
          const bool all_before = drained.bytes.starts_with(before);
          EXPECT_TRUE(all_before) << what << ": " << drained.bytes.size() << " bytes, "
                                  << before.size() << " before the block";
          if (!all_before) ++short_reads;
        }
      }
    }
    std::string checksum_changed = frame;
    checksum_changed[layout.checksum] =
        static_cast<char>(checksum_changed[layout.checksum] ^ 0x01);
    write_file(file, first + checksum_changed);
    const Drained drained = drain(file, zstd, 64 * 1024);
    EXPECT_EQ(drained.error_number, EBADMSG);
    EXPECT_TRUE(drained.bytes == first_log + log)
        << drained.bytes.size() << " bytes of " << first_log.size() + log.size();
  }
  EXPECT_EQ(short_reads, 0u) << "reads short of the sound blocks";
}

TEST(DecompressedStream, AFailedReadOfTheFileFailsWithItsErrorAfterAPrefix) {
  ScratchDir dir;
  const std::string log = long_log();
  for (const Way& way : every_way()) {
    const std::string compressed = compressed_bytes(dir.path, log, way.format);
    const std::filesystem::path file = dir.path / "log";
    write_file(file, compressed);
    const auto middle = static_cast<off_t>(compressed.size() / 2);
    const Drained drained = drain(file, way, 64 * 1024, ReadFault{middle, EIO});
    EXPECT_EQ(drained.error_number, EIO) << way_name(way);
    EXPECT_TRUE(log.starts_with(drained.bytes)) << way_name(way);
    EXPECT_GT(drained.bytes.size(), 0u) << way_name(way);
  }
}

// The cuts of a read across a boundary the format allows: on the read's end
// and a few bytes into the next member (xz's streams and padding come in
// fours).
std::vector<std::size_t> cuts_of(Compression format) {
  if (format == Compression::kXz) return {0, 4, 8};
  return {0, 1, 2, 3, 8};
}

TEST(DecompressedStream, AMemberEndingAtAReadsEndIsFollowedByTheNextForEveryFormat) {
  ScratchDir dir;
  const std::string first_log = read_fixture("report_example.log");
  const std::string second_log = read_fixture("report_example_7th.log");
  for (const Way& way : every_way()) {
    const std::string first = compressed_bytes(dir.path, first_log, way.format);
    const std::string second = compressed_bytes(dir.path, second_log, way.format);
    const std::vector<std::size_t> cuts = cuts_of(way.format);
    write_file(dir.path / "log",
               members_across_reads(first, second, way.format, cuts, kCompressedReadSize));
    std::string whole;
    for (std::size_t i = 0; i < cuts.size(); ++i) whole += first_log + second_log;
    const Drained drained = drain(dir.path / "log", way, 64 * 1024);
    EXPECT_TRUE(drained.at_end) << way_name(way) << ": error " << drained.error_number;
    EXPECT_TRUE(drained.bytes == whole)
        << way_name(way) << ": " << drained.bytes.size() << " bytes of " << whole.size();
  }
}

TEST(DecompressedStream, AGzipHeaderCutAtEveryByteByAReadIsReadWhole) {
  ScratchDir dir;
  const std::string first_log = read_fixture("report_example.log");
  const std::string second_log = read_fixture("report_example_7th.log");
  const std::string first = compressed_bytes(dir.path, first_log, Compression::kGzip);
  // A member as gzip makes it of a named file, with the name in its header,
  // and one with every optional field of the header.
  write_file(dir.path / "binkley.log", second_log);
  ASSERT_EQ(std::system(("cd '" + dir.path.string() + "' && gzip -c binkley.log > named.gz").c_str()), 0);
  const std::string named = read_file(dir.path / "named.gz");
  ASSERT_EQ(named[3], 0x08);
  const std::pair<const char*, std::string> seconds[] = {
      {"a named member", named},
      {"every header field", gzip_with_every_header_field(dir.path, second_log)},
  };
  for (const auto& [what, second] : seconds) {
    // Every cut from the read's end to behind the header.
    const std::size_t header = second.size() - compressed_bytes(dir.path, second_log, Compression::kGzip).size() + 10;
    std::vector<std::size_t> cuts;
    for (std::size_t cut = 0; cut <= header + 1; ++cut) cuts.push_back(cut);
    write_file(dir.path / "log",
               members_across_reads(first, second, Compression::kGzip, cuts, kCompressedReadSize));
    std::string whole;
    for (std::size_t i = 0; i < cuts.size(); ++i) whole += first_log + second_log;
    for (const Way& way : every_way()) {
      if (way.format != Compression::kGzip) continue;
      const Drained drained = drain(dir.path / "log", way, 64 * 1024);
      EXPECT_TRUE(drained.at_end) << way_name(way) << ", " << what << ": error " << drained.error_number;
      EXPECT_TRUE(drained.bytes == whole)
          << way_name(way) << ", " << what << ": " << drained.bytes.size() << " bytes of " << whole.size();
    }
  }
}

TEST(DecompressedStream, ReservedGzipFlagsAndXzCheckIdsAreDamagedData) {
  ScratchDir dir;
  const std::string log = read_fixture("report_example.log");
  for (const Way& way : every_way()) {
    const std::string good = compressed_bytes(dir.path, log, way.format);
    std::vector<std::pair<std::string, std::string>> cases;
    if (way.format == Compression::kGzip) {
      for (const int bit : {0x20, 0x40, 0x80}) {
        std::string bad = good;
        bad[3] = static_cast<char>(bad[3] | bit);
        cases.emplace_back("flag " + std::to_string(bit), bad);
      }
      // A header CRC that does not match the header.
      std::string wrong = gzip_with_every_header_field(dir.path, log);
      const std::size_t crc_at = wrong.find(std::string(80, 'k')) + 81;
      wrong[crc_at] = static_cast<char>(wrong[crc_at] ^ 1);
      cases.emplace_back("a wrong header CRC", wrong);
    } else if (way.format == Compression::kXz) {
      // The check IDs no check is defined for that take the 8 bytes of xz's
      // own CRC64, in the stream flags behind the magic and in the footer,
      // each with its CRC made right.
      ASSERT_EQ(good[7], 4);
      for (const int id : {5, 6}) {
        std::string bad = good;
        const auto set_crc = [&](std::size_t at, std::size_t from, std::size_t size) {
          const std::uint32_t crc = crc32_of(bad.substr(from, size));
          for (std::size_t i = 0; i < 4; ++i) bad[at + i] = static_cast<char>((crc >> (8 * i)) & 0xff);
        };
        bad[7] = static_cast<char>(id);
        set_crc(8, 6, 2);
        const std::size_t footer = bad.size() - 12;
        bad[footer + 9] = static_cast<char>(id);
        set_crc(footer, footer + 4, 6);
        cases.emplace_back("check ID " + std::to_string(id), bad);
      }
    }
    for (const auto& [what, bytes] : cases) {
      write_file(dir.path / "log", bytes);
      const Drained drained = drain(dir.path / "log", way, 64 * 1024);
      EXPECT_EQ(drained.error_number, EBADMSG) << way_name(way) << ", " << what;
      EXPECT_TRUE(log.starts_with(drained.bytes)) << way_name(way) << ", " << what;
    }
  }
}

}  // namespace
