// Decompressing a log as it is read: for every format and gzip library the
// build has, the bytes are those the format's own tool gives, over members
// one after another and across blocks; damaged, cut or trailing data fails
// with EBADMSG after a prefix of the log, and a failed read of the file with
// its own error.
#include <gtest/gtest.h>

#include <cerrno>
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
