// Whole runs of pav on compressed logs: for each format this build reads, a
// log named, on standard input, or piped in compressed gives the status,
// output, pav.dat and PAV.DLY of the format's own tool piped into pav, for
// the sample, the fixtures and a generated log, as one member and as two;
// damaged data is a read error that leaves the earlier files as they were.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "log/compression.h"
#include "log/decompressed_stream.h"
#include "support/compressed_files.h"
#include "support/test_files.h"
#include "support/zstd_frame_layout.h"

namespace fs = std::filesystem;

namespace {

// What a run left: its status, standard output and both files.
struct Outcome {
  int status = -1;
  std::string output;
  std::string dat;
  std::string dly;

  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* os) {
  *os << "status " << outcome.status << ", " << outcome.dat.size() << " bytes of pav.dat, "
      << outcome.dly.size() << " of PAV.DLY, output:\n"
      << outcome.output;
}

// Runs the shell command, which starts pav as PAV, in folder, whose earlier
// pav.dat and PAV.DLY hold earlier (or are missing when it is empty).
Outcome run_in(const fs::path& folder, const std::string& command, const std::string& earlier = {}) {
  for (const char* name : {"pav.dat", "PAV.DLY"}) {
    fs::remove(folder / name);
    if (!earlier.empty()) write_file(folder / name, earlier);
  }
  const std::string line = "cd '" + folder.string() + "' && PAV='" + PAV_BINARY + "' && " +
                           command + " > .output 2> /dev/null";
  const int raw = std::system(line.c_str());
  Outcome outcome;
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  outcome.output = read_file(folder / ".output");
  outcome.dat = read_file(folder / "pav.dat");
  outcome.dly = read_file(folder / "PAV.DLY");
  return outcome;
}

// A log of a few megabytes: the fixture's days again and again, so that it
// runs through many chunks and blocks.
std::string generated_log() {
  const std::string days = read_fixture("report_example.log") + read_fixture("extraction_example.log");
  std::string log;
  while (log.size() < 2'000'000) log += days;
  return log;
}

struct Log {
  std::string name;
  std::string bytes;
};

std::vector<Log> logs() {
  std::vector<Log> logs = {{"sample", read_file(fs::path(PAV_EXAMPLES) / "sample.log")},
                           {"generated", generated_log()}};
  for (const char* name : {"extraction_example", "report_example", "report_example_7th",
                           "no_calls", "export_round_trip"}) {
    logs.push_back({name, read_fixture(std::string(name) + ".log")});
  }
  return logs;
}

// The ways a compressed file reaches pav, beside the tool's own pipe.
struct Mode {
  const char* name;
  const char* command;  // FILE is the compressed log
};
constexpr Mode kModes[] = {
    {"named", "\"$PAV\" -l FILE"},
    {"standard input", "\"$PAV\" -l - < FILE"},
    {"a pipe", "cat FILE | \"$PAV\" -l -"},
};

std::string with_file(std::string command, const std::string& file) {
  const std::string quoted = "'" + file + "'";
  for (std::size_t at = command.find("FILE"); at != std::string::npos;
       at = command.find("FILE", at + quoted.size())) {
    command.replace(at, 4, quoted);
  }
  return command;
}

TEST(CompressedLog, EveryWayInGivesWhatTheToolsPipeGives) {
  ASSERT_FALSE(formats_read().empty()) << "this build reads no compressed log";
  ScratchDir dir;
  for (const Log& log : logs()) {
    const fs::path plain = dir.path / (log.name + ".log");
    write_file(plain, log.bytes);
    const Outcome plain_run = run_in(dir.path, with_file("\"$PAV\" -l FILE", plain.string()));
    for (Compression format : formats_read()) {
      // One member, and two cut at a byte in the middle of a line.
      const std::size_t middle = log.bytes.size() / 2 + 7;
      const std::vector<std::vector<std::string>> memberings = {
          {log.bytes}, {log.bytes.substr(0, middle), log.bytes.substr(middle)}};
      for (const std::vector<std::string>& members : memberings) {
        std::string compressed;
        for (const std::string& member : members) {
          compressed += compressed_bytes(dir.path, member, format);
        }
        const fs::path file = dir.path / (log.name + ".log" + format_suffix(format));
        write_file(file, compressed);
        const std::string what = log.name + " in " + format_name(format) + ", " +
                                 std::to_string(members.size()) + " member(s)";
        const Outcome tools_pipe = run_in(
            dir.path, decompressor_command(format) + " " + with_file("FILE | \"$PAV\" -l -", file));
        EXPECT_EQ(tools_pipe, plain_run) << what << ": the tool's pipe";
        for (const Mode& mode : kModes) {
          EXPECT_EQ(run_in(dir.path, with_file(mode.command, file)), tools_pipe)
              << what << ", " << mode.name;
        }
      }
    }
  }
}

TEST(CompressedLog, TwoGzipMembersAreReadAsBothDays) {
  if (compression_of("\x1f\x8b") != Compression::kGzip) GTEST_SKIP() << "no gzip in this build";
  ScratchDir dir;
  const std::string first = read_fixture("report_example.log");
  const std::string second = read_fixture("report_example_7th.log");
  write_file(dir.path / "both.log", first + second);
  write_file(dir.path / "both.log.gz",
             compressed_bytes(dir.path, first, Compression::kGzip) +
                 compressed_bytes(dir.path, second, Compression::kGzip));
  const Outcome plain = run_in(dir.path, "\"$PAV\" -l both.log");
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(run_in(dir.path, "\"$PAV\" -l both.log.gz"), plain);
  // Both days, not the first alone.
  write_file(dir.path / "first.log", first);
  EXPECT_NE(run_in(dir.path, "\"$PAV\" -l first.log").dly, plain.dly);
}

TEST(CompressedLog, DamagedDataIsAReadErrorThatLeavesTheEarlierFiles) {
  ScratchDir dir;
  const std::string log = generated_log();
  const std::string earlier = "earlier file\n";
  for (Compression format : formats_read()) {
    const std::string good = compressed_bytes(dir.path, log, format);
    std::string changed = good;
    changed[good.size() / 2] = static_cast<char>(changed[good.size() / 2] ^ 0x55);
    const std::pair<const char*, std::string> damages[] = {
        {"a cut member", good.substr(0, good.size() - 20)},
        {"a changed byte", changed},
        {"trailing bytes", good + "x"},
    };
    for (const auto& [damage, bytes] : damages) {
      const fs::path file = dir.path / ("damaged.log" + format_suffix(format));
      write_file(file, bytes);
      for (const Mode& mode : kModes) {
        const std::string what = std::string(format_name(format)) + ", " + damage + ", " + mode.name;
        const Outcome outcome = run_in(dir.path, with_file(mode.command, file), earlier);
        EXPECT_EQ(outcome.status, 3) << what;
        EXPECT_NE(outcome.output.find("fgets error (74): Bad message\n\n"), std::string::npos)
            << what << ":\n" << outcome.output;
        EXPECT_EQ(outcome.dat, earlier) << what;
        EXPECT_EQ(outcome.dly, earlier) << what;
      }
    }
  }
}

// A log of more attempts than the call table holds, so that its run ends
// with the count of those not counted.
std::string crowded_log(int attempts) {
  std::string log = log_line("05 Mar 08:00:00", "begin, version 2.60");
  for (int i = 0; i < attempts; ++i) {
    const std::string clock = "05 Mar 09:" + std::to_string(10 + i / 60 % 50) + ":" +
                              std::to_string(10 + i % 50);
    log += log_line(clock, "Processing node 1:250/" + std::to_string(i % 300));
    log += log_line(clock, "Busy");
    log += log_line(clock, "End of connection attempt");
  }
  return log;
}

// True when the bytes hold a whole tagged line, which the log's first read
// then gives.
bool has_tagged_line(const std::string& bytes) {
  for (std::size_t begin = 0, end = 0; (end = bytes.find('\n', begin)) != std::string::npos;
       begin = end + 1) {
    if (end - begin >= 22 && bytes.compare(begin + 18, 4, "BINK") == 0) return true;
  }
  return false;
}

// What a run on damaged data prints: the lines that the tool's pipe of the
// good bytes gives up to the end of the extraction, with the one read error
// line before the extraction's closing lines; and before the begin line too
// when the good bytes hold no tagged line, so that the first read fails.
std::string with_read_error(const std::string& piped_output, bool first_read_fails) {
  const std::string error = "fgets error (74): Bad message\n\n";
  const std::string begin = "Begin Binkley log processing\n";
  const std::string end = "End Binkley log processing\n\n";
  const std::size_t end_at = piped_output.find(end);
  if (end_at == std::string::npos) return "no end in:\n" + piped_output;
  std::size_t closing = piped_output.find("Call table full: ");
  if (closing == std::string::npos || closing > end_at) closing = end_at;
  std::string expected = piped_output.substr(0, closing);
  if (first_read_fails) expected.insert(expected.find(begin), error);
  return expected + error + piped_output.substr(closing, end_at + end.size() - closing);
}

TEST(CompressedLog, DamagedDataGivesTheGoodBytesFirstAsTheToolsPipeGivesThem) {
  ScratchDir dir;
  const std::string earlier = "earlier file\n";
  const Log logs[] = {
      {"the sample", read_file(fs::path(PAV_EXAMPLES) / "sample.log")},
      {"more attempts than the table holds", crowded_log(33'500)},
  };
  for (Compression format : formats_read()) {
    for (const Log& log : logs) {
      const std::string good = compressed_bytes(dir.path, log.bytes, format);
      // A cut and a changed byte within the first read for the sample, past
      // the first chunk of the decompressed bytes for the long log.
      const std::size_t at = good.size() < 1000 ? 300 : good.size() * 3 / 4;
      std::string changed = good;
      changed[at] = static_cast<char>(changed[at] ^ 0x55);
      const std::pair<const char*, std::string> damages[] = {
          {"cut", good.substr(0, at)},
          {"a changed byte", changed},
          {"bytes behind its member", good + "trailing text\n"},
      };
      for (const auto& [damage, bytes] : damages) {
        // zstd -dc keeps back what it decoded in the call that meets a
        // changed byte, which pav gives: a zstd frame damaged in a block is
        // held against gzip instead (DamagedZstdGivesEveryByteOfTheSound...).
        if (format == Compression::kZstd && bytes == changed) continue;
        const fs::path file = dir.path / ("damaged.log" + format_suffix(format));
        write_file(file, bytes);
        const std::string what = std::string(format_name(format)) + ", " + log.name + ", " + damage;
        // The tool gives the good bytes and fails; pav reads them to their end.
        const Outcome piped = run_in(
            dir.path, decompressor_command(format) + " " + with_file("FILE | \"$PAV\" -l -", file));
        const fs::path good_bytes = dir.path / "good-bytes";
        // The tool fails on the damage by design: only the bytes it gave count.
        const int tool_status =
            std::system((decompressor_command(format) + " " + with_file("FILE", file) + " > '" +
                         good_bytes.string() + "' 2> /dev/null")
                            .c_str());
        EXPECT_NE(tool_status, 0) << what << ": the tool read the damaged file";
        const bool first_read_fails = !has_tagged_line(read_file(good_bytes));
        for (const Mode& mode : kModes) {
          const Outcome outcome = run_in(dir.path, with_file(mode.command, file), earlier);
          EXPECT_EQ(outcome.status, 3) << what << ", " << mode.name;
          EXPECT_EQ(outcome.output, with_read_error(piped.output, first_read_fails)) << what << ", " << mode.name;
          EXPECT_EQ(outcome.dat, earlier) << what << ", " << mode.name;
          EXPECT_EQ(outcome.dly, earlier) << what << ", " << mode.name;
        }
      }
    }
  }
}

// A log of as many attempts, to nodes that change from attempt to attempt
// without a pattern that zstd would repeat: about a thousand of them fill a
// block of 128 KiB, some kilobytes compressed.
std::string varied_log(int attempts) {
  std::string log = log_line("05 Mar 08:00:00", "begin, version 2.60");
  std::uint32_t state = 1;
  for (int i = 0; i < attempts; ++i) {
    state = state * 1103515245U + 12345U;
    const std::string clock = "05 Mar " + std::to_string(10 + i / 3600 % 14) + ":" +
                              std::to_string(10 + i / 60 % 50) + ":" + std::to_string(10 + i % 50);
    log += log_line(clock, "Processing node " + std::to_string(1 + (state >> 8) % 4) + ":" +
                               std::to_string((state >> 12) % 1000) + "/" +
                               std::to_string((state >> 20) % 300));
    log += log_line(clock, (state >> 4) % 3 == 0 ? "Busy" : "No Carrier");
    log += log_line(clock, "End of connection attempt");
  }
  return log;
}

// The frame with the header of its block at `at` changed by the function.
template <class Change>
std::string with_block_header(std::string frame, std::size_t at, Change change) {
  std::uint32_t header = static_cast<unsigned char>(frame[at]) |
                         static_cast<unsigned char>(frame[at + 1]) << 8 |
                         static_cast<unsigned char>(frame[at + 2]) << 16;
  header = change(header);
  for (std::size_t i = 0; i < 3; ++i) frame[at + i] = static_cast<char>((header >> (8 * i)) & 0xff);
  return frame;
}

std::string with_last_byte_flipped(std::string bytes) {
  bytes.back() = static_cast<char>(bytes.back() ^ 0x01);
  return bytes;
}

// A zstd frame damaged in a block, or in its content checksum, or cut, is
// read as every byte of the blocks before the damage and then a read error:
// the run is the one of a gzip member of those bytes with a wrong CRC, as
// gzip hands on every byte before its fault (stdout, status, and no file
// written). zstd -dc's pipe is not the measure: the tool keeps back bytes it
// decoded before the damage. Nor is the run of the plain bytes with the
// error line put in (with_read_error): the end of plain bytes counts an
// attempt they leave open, which a read error there drops.
TEST(CompressedLog, DamagedZstdGivesEveryByteOfTheSoundBlocksFirstAsGzipGivesThem) {
  if (!is_read(Compression::kZstd)) GTEST_SKIP() << "no zstd in this build";
  if (!is_read(Compression::kGzip)) GTEST_SKIP() << "no gzip to compare with in this build";
  ScratchDir dir;
  const std::string earlier = "earlier file\n";
  const std::string four_lines = crowded_log(1);
  // More attempts than the table holds, in the first half of the log
  // already: a run that fails ends with the count of those not counted,
  // which tells how many were read.
  const std::string long_log = varied_log(70'000);
  const std::string small = compressed_bytes(dir.path, four_lines, Compression::kZstd);
  const std::string big = compressed_bytes(dir.path, long_log, Compression::kZstd);
  const ZstdFrameLayout layout = zstd_frame_layout(big);
  ASSERT_GE(layout.blocks.size(), 8u) << "a long log of few blocks";
  ASSERT_TRUE(layout.has_checksum);
  // A late block, behind three quarters of them, and the bytes before it.
  const std::size_t late = layout.blocks.size() * 3 / 4;
  const std::size_t late_at = layout.blocks[late];
  const std::string before_late = zstd_blocks_before(dir.path, big, late);
  ASSERT_TRUE(long_log.starts_with(before_late));
  ASSERT_GT(before_late.size(), long_log.size() / 2);
  ASSERT_LT(before_late.size(), long_log.size());
  struct Case {
    const char* name;
    std::string bytes;
    std::string sound;  // the bytes of the blocks before the damage
  };
  const std::string reserved =
      with_block_header(big, late_at, [](std::uint32_t header) { return header | 0x06; });
  const std::string too_long = with_block_header(
      big, late_at, [](std::uint32_t header) { return (header & 0x07) | (0x1fffffU << 3); });
  const std::string cut = big.substr(0, (late_at + 3 + layout.block_end(late)) / 2);
  // Behind the four-line frame, the long log's blocks end elsewhere in the
  // reader's blocks than at their multiples of 128 KiB.
  const Case cases[] = {
      {"a four-line log, its checksum flipped", with_last_byte_flipped(small), four_lines},
      {"a long log, its checksum flipped", with_last_byte_flipped(big), long_log},
      {"two frames, the second's checksum flipped", small + with_last_byte_flipped(big),
       four_lines + long_log},
      {"a late block of the reserved type", reserved, before_late},
      {"a late block of the reserved type, in a second frame", small + reserved,
       four_lines + before_late},
      {"a late block longer than a block may be", too_long, before_late},
      {"a late block longer than a block may be, in a second frame", small + too_long,
       four_lines + before_late},
      {"cut inside a late block", cut, before_late},
      {"cut inside a late block, in a second frame", small + cut, four_lines + before_late},
  };
  for (const Case& c : cases) {
    // The CRC is the first of the trailer's eight bytes.
    std::string member = compressed_bytes(dir.path, c.sound, Compression::kGzip);
    member[member.size() - 8] = static_cast<char>(member[member.size() - 8] ^ 0x01);
    write_file(dir.path / "damaged.log.gz", member);
    const Outcome expected = run_in(dir.path, "\"$PAV\" -l damaged.log.gz", earlier);
    ASSERT_EQ(expected.status, 3) << c.name << ": gzip with a wrong CRC";
    ASSERT_EQ(expected.dat, earlier) << c.name << ": gzip with a wrong CRC";
    const fs::path file = dir.path / "damaged.log.zst";
    write_file(file, c.bytes);
    for (const Mode& mode : kModes) {
      EXPECT_EQ(run_in(dir.path, with_file(mode.command, file), earlier), expected)
          << c.name << ", " << mode.name;
    }
  }
}

TEST(CompressedLog, StandardInputIsReadFromWhereItsOffsetStands) {
  ScratchDir dir;
  const std::string sample = read_file(fs::path(PAV_EXAMPLES) / "sample.log");
  const std::string second = read_fixture("report_example_7th.log");
  struct Input {
    std::string name;
    std::string bytes;
    std::size_t skipped;
  };
  // A plain log entered in the middle of a line, and a compressed one at
  // its second member.
  std::vector<Input> inputs = {{"plain", sample, 215}};
  for (Compression format : formats_read()) {
    const std::string first = compressed_bytes(dir.path, sample, format);
    inputs.push_back({format_name(format), first + compressed_bytes(dir.path, second, format),
                      first.size()});
  }
  for (const Input& input : inputs) {
    const fs::path file = dir.path / "log";
    write_file(file, input.bytes);
    const std::string skip = "head -c " + std::to_string(input.skipped) + " > /dev/null";
    const Outcome rest = run_in(
        dir.path, "tail -c +" + std::to_string(input.skipped + 1) + " log | \"$PAV\" -l -");
    ASSERT_EQ(rest.status, 0) << input.name;
    EXPECT_EQ(run_in(dir.path, "{ " + skip + "; \"$PAV\" -l -; } < log"), rest) << input.name;
  }
}

// The xz stream with its first block's LZMA2 dictionary size set by the
// byte that codes it (32 for 256 MiB, 33 for 384 MiB, 37 for 1.5 GiB), the
// block header's CRC made right. The data stays valid: it needs far less.
std::string xz_with_dictionary(std::string stream, char dictionary) {
  constexpr std::size_t kBlock = 12;  // behind the stream header
  if (stream.compare(kBlock + 2, 2, "\x21\x01") != 0) return "not one plain LZMA2 filter";
  const std::size_t header = (static_cast<unsigned char>(stream[kBlock]) + 1) * 4;
  stream[kBlock + 4] = dictionary;
  const std::uint32_t crc = crc32_of(stream.substr(kBlock, header - 4));
  for (std::size_t i = 0; i < 4; ++i) {
    stream[kBlock + header - 4 + i] = static_cast<char>((crc >> (8 * i)) & 0xff);
  }
  return stream;
}

TEST(CompressedLog, ZstdLogsThatBeginWithASkippableFrameAreReadAsZstdReadsThem) {
  if (!is_read(Compression::kZstd)) GTEST_SKIP() << "no zstd in this build";
  ScratchDir dir;
  const std::string log = generated_log();
  const std::string frame = compressed_bytes(dir.path, log, Compression::kZstd);
  const std::pair<const char*, std::string> inputs[] = {
      // pzstd writes each frame behind a skippable frame that gives its size.
      {"pzstd", compressed_by(dir.path, log, "pzstd -q -c -p 2")},
      {"a skippable frame first", padded_member(frame, Compression::kZstd, frame.size() + 100)},
      {"skippable frames between", padded_member(frame, Compression::kZstd, frame.size() + 8) +
                                       padded_member(frame, Compression::kZstd, frame.size() + 9)},
  };
  for (const auto& [what, bytes] : inputs) {
    const fs::path file = dir.path / "log.zst";
    write_file(file, bytes);
    ASSERT_EQ(bytes.substr(1, 3), "\x2a\x4d\x18") << what << " begins with a skippable frame";
    const Outcome tools_pipe = run_in(dir.path, "zstd -dc -q log.zst | \"$PAV\" -l -");
    ASSERT_EQ(tools_pipe.status, 0) << what;
    for (const Mode& mode : kModes) {
      EXPECT_EQ(run_in(dir.path, with_file(mode.command, file)), tools_pipe) << what << ", " << mode.name;
    }
  }
}

TEST(CompressedLog, AWindowOrDictionaryPastTheLimitIsRefusedAsMemoryBeforeItIsTaken) {
  ScratchDir dir;
  const std::string log = read_file(fs::path(PAV_EXAMPLES) / "sample.log");
  write_file(dir.path / "plain.log", log);
  const Outcome plain = run_in(dir.path, "\"$PAV\" -l plain.log");
  const std::string error = "fgets error (12): Cannot allocate memory\n\n";
  const std::string refused = banner() + error + "Begin Binkley log processing\n" + error +
                              "End Binkley log processing\n\n";
  const std::string earlier = "earlier file\n";
  struct Case {
    std::string name;
    std::string bytes;
    bool read;
  };
  std::vector<Case> cases;
  if (is_read(Compression::kZstd)) {
    // A window of 2 GiB, as zstd --long=31 makes it, which zstd -dc reads
    // with --long=31; and the descriptors of 256 MiB and a little more.
    const std::string long_window = compressed_by(dir.path, log, "zstd -q -c --long=31");
    ASSERT_EQ(long_window[5], '\xa8');
    cases.push_back({"zstd --long=31", long_window, false});
    std::string at_limit = long_window;
    at_limit[5] = '\x90';
    cases.push_back({"a zstd window of 256 MiB", at_limit, true});
    std::string past_limit = long_window;
    past_limit[5] = '\x91';
    cases.push_back({"a zstd window of 288 MiB", past_limit, false});
    write_file(dir.path / "long.zst", long_window);
    EXPECT_EQ(run_in(dir.path, "zstd -dc -q --long=31 long.zst | \"$PAV\" -l -"), plain);
  }
  if (is_read(Compression::kXz)) {
    const std::string stream = compressed_by(dir.path, log, "xz -c -0");
    cases.push_back({"an xz dictionary of 256 MiB", xz_with_dictionary(stream, 32), true});
    cases.push_back({"an xz dictionary of 384 MiB", xz_with_dictionary(stream, 33), false});
    cases.push_back({"an xz dictionary of 1.5 GiB", xz_with_dictionary(stream, 37), false});
  }
  for (const Case& c : cases) {
    const fs::path file = dir.path / "log";
    write_file(file, c.bytes);
    for (const Mode& mode : kModes) {
      const Outcome outcome = run_in(dir.path, with_file(mode.command, file), earlier);
      if (c.read) {
        EXPECT_EQ(outcome.status, plain.status) << c.name << ", " << mode.name;
        EXPECT_EQ(outcome.output, plain.output) << c.name << ", " << mode.name;
        EXPECT_EQ(outcome.dly, plain.dly) << c.name << ", " << mode.name;
        continue;
      }
      EXPECT_EQ(outcome.status, 3) << c.name << ", " << mode.name;
      EXPECT_EQ(outcome.output, refused) << c.name << ", " << mode.name;
      EXPECT_EQ(outcome.dat, earlier) << c.name << ", " << mode.name;
      EXPECT_EQ(outcome.dly, earlier) << c.name << ", " << mode.name;
    }
  }
}

TEST(CompressedLog, EdgesOfEveryFormatGiveWhatTheToolsPipeGives) {
  ScratchDir dir;
  const std::string sample = read_file(fs::path(PAV_EXAMPLES) / "sample.log");
  const std::string second = read_fixture("report_example_7th.log");
  std::string medium;
  while (medium.size() < 300'000) medium += generated_log().substr(0, 100'000);
  for (Compression format : formats_read()) {
    std::vector<std::pair<std::string, std::string>> inputs;
    // The highest levels, whose windows and dictionaries are the largest a
    // tool makes by default (xz -9: 64 MiB).
    std::vector<std::string> levels;
    if (format == Compression::kGzip) levels = {"gzip -c -n -9"};
    if (format == Compression::kXz) levels = {"xz -c -9", "xz -c -9e"};
    if (format == Compression::kZstd) levels = {"zstd -q -c -19", "zstd -q -c --ultra -22"};
    for (const std::string& level : levels) inputs.emplace_back(level, compressed_by(dir.path, medium, level));
    // Many tiny members, and an empty one between two.
    std::string tiny;
    for (std::size_t at = 0; at < sample.size(); at += 40) {
      tiny += compressed_bytes(dir.path, sample.substr(at, 40), format);
    }
    inputs.emplace_back("many tiny members", tiny);
    inputs.emplace_back("an empty member", compressed_bytes(dir.path, sample, format) +
                                               compressed_bytes(dir.path, "", format) +
                                               compressed_bytes(dir.path, second, format));
    // Members that end on a read's end of the decoder, or a few bytes past it.
    const std::vector<std::size_t> cuts =
        format == Compression::kXz ? std::vector<std::size_t>{0, 4} : std::vector<std::size_t>{0, 1, 5};
    inputs.emplace_back("members at a read's end",
                        members_across_reads(compressed_bytes(dir.path, sample, format),
                                             compressed_bytes(dir.path, second, format), format, cuts,
                                             kCompressedReadSize));
    if (format == Compression::kGzip) {
      // A header with every field, cut at each of its bytes by a read.
      const std::string every = gzip_with_every_header_field(dir.path, second);
      std::vector<std::size_t> header_cuts;
      for (std::size_t cut = 0; cut < 160; ++cut) header_cuts.push_back(cut);
      inputs.emplace_back("a header cut by a read",
                          members_across_reads(compressed_bytes(dir.path, sample, format), every,
                                               format, header_cuts, kCompressedReadSize));
    }
    for (const auto& [what, bytes] : inputs) {
      const fs::path file = dir.path / ("edge.log" + format_suffix(format));
      write_file(file, bytes);
      const Outcome tools_pipe = run_in(
          dir.path, decompressor_command(format) + " " + with_file("FILE | \"$PAV\" -l -", file));
      ASSERT_EQ(tools_pipe.status, 0) << format_name(format) << ", " << what;
      for (const Mode& mode : kModes) {
        EXPECT_EQ(run_in(dir.path, with_file(mode.command, file)), tools_pipe)
            << format_name(format) << ", " << what << ", " << mode.name;
      }
    }
  }
}

}  // namespace
