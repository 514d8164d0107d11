// A log's attempts as the history keeps them: where a read of the log
// begins (on from an earlier read, or from the start of a log rotated, cut
// or replaced), the attempts the log's own reader and attempt scan find
// there, and the key that makes each attempt count once however often its
// lines are read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "attempts/attempt_scan.h"
#include "common/result_type.h"
#include "common/stamp.h"
#include "export/export_error.h"
#include "export/log_years.h"
#include "platform/file_system.h"

// What the history remembers of a plain log after a read.
struct LogMark {
  std::uint64_t device = 0;  // with inode, the file's identity
  std::uint64_t inode = 0;
  std::int64_t offset = 0;     // after the last whole line read
  std::uint64_t checksum = 0;  // of the bytes before offset
};

// Where a read of a log goes.
struct LogReadPlan {
  // A compressed log, or one that is no regular file (standard input, a
  // pipe), is read whole each time; its keys make a repeat harmless.
  bool whole = false;
  std::int64_t begin = 0;  // a plain log is read from here ...
  std::int64_t end = 0;    // ... to after its last line feed
  bool goes_on = false;    // begin is the earlier read's offset
  LogMark mark;            // what to remember once the read is kept
};

// The plan of the read of the named log, whose status is given, after the
// earlier read that left before (nothing for a log never read). A plain
// regular file is read on from before's offset when it has the same
// identity, is no shorter and has the same checksum of the bytes before
// that offset; from its start otherwise. Reads the file's bytes up to its
// last line feed, to sum them; the error of a failed read.
std::optional<ExportError> plan_log_read(FileSystem& files, const std::string& name,
                                         const FileStatus& status,
                                         const std::optional<LogMark>& before, LogReadPlan& plan);

// The 64-bit FNV-1a sum of the bytes, going on from sum (the sum of the
// bytes before them; kChecksumStart for none).
inline constexpr std::uint64_t kChecksumStart = 14695981039346656037ull;
std::uint64_t checksum_of(const char* bytes, std::size_t size, std::uint64_t sum);

// One attempt as the attempt scan hands it over.
struct LogAttempt {
  std::int16_t zone = 0;
  std::int16_t net = 0;
  std::int16_t node = 0;
  Stamp start{};     // as pav's record has it: for Connect the connect time
  Stamp opened{};    // the stamp of the line that opened the attempt
  ResultType result = kUnknownResult;
  std::int32_t seconds = 0;  // the length, as call_duration gives it
};

// What a read of a log found.
struct LogContents {
  std::vector<LogAttempt> attempts;  // in log order, all of them
  Period period{};                   // the first and last tagged lines
  bool saw_tagged_line = false;
  // Where the scan ended; with in_attempt, the last attempt is still open
  // (more lines may come for it) and a read that goes on resumes it.
  ScanState end_state;
};

// Reads the log as the plan says, with the log's own reader and attempt
// scan, going on from state when the plan goes on; the error of a log that
// cannot be opened or read.
std::optional<ExportError> read_log(FileSystem& files, const std::string& name,
                                    const LogReadPlan& plan, const ScanState& state,
                                    LogContents& contents);

// A scan state as text, to keep between reads, and read back (nothing for
// text that is none).
std::string scan_state_text(const ScanState& state);
std::optional<ScanState> scan_state_of(const std::string& text);

// The years of a read's attempts and of its first and last tagged lines.
struct DatedRead {
  std::vector<int> years;          // one per attempt
  std::vector<bool> out_of_order;  // one per attempt
  std::size_t out_of_order_count = 0;
  int first_year = 0;  // of period.first and period.last, when the read saw a tagged line
  int last_year = 0;
};

// Dates what the read found (log_years.h): its first tagged line, its
// attempts by the lines that opened them, its last tagged line. When
// resumed, the first attempt is the one an earlier read left open, which
// keeps the year resumed_year that read gave it.
DatedRead date_read(const LogContents& contents, bool resumed, int resumed_year,
                    const YearAnchor& anchor);

// An attempt's key in the history: node, start second with its year,
// outcome, length, and the ordinal among the attempts of the same read
// with all of these the same (0 for the first).
struct AttemptKey {
  std::int16_t zone, net, node;
  int year;
  int month, day;
  std::int32_t clock;  // of start, in seconds
  int result;
  std::int32_t seconds;
  std::uint32_t ordinal;
  bool operator==(const AttemptKey&) const = default;
};

// The keys of a read's attempts, in order, each with the year given for it.
std::vector<AttemptKey> attempt_keys(const std::vector<LogAttempt>& attempts,
                                     const std::vector<int>& years);
