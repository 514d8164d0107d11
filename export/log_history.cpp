// A log's attempts as the history keeps them; see log_history.h.
#include "export/log_history.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>
#include <utility>

#include "attempts/attempt_scan.h"
#include "calls/call_table.h"
#include "log/compression.h"
#include "log/open_log.h"

namespace {

// Reads a growing log piece by piece and turns it into attempts with stable keys. plan_log_read
// picks the span of bytes and the mark to remember, read_log scans that span, date_read gives the
// attempts their years, and attempt_keys needs those years to build the keys. The scan state
// travels between reads as text, so an attempt cut off by the end of one read can be finished by
// the next.
constexpr std::size_t kSumBlock = 256 * 1024;

ExportError read_fault(IoError error, const std::string& name) {
  error.operation = IoOperation::kRead;
  error.name = name;
  return ExportError{std::move(error), {}};
}

// Gathers every attempt, without a limit.
struct HistoryConsumer {
  // A reference into the caller's LogContents, which must outlive the scan.
  std::vector<LogAttempt>& attempts;
  void take(const CallRecord& record, const Stamp& opened) {
    LogAttempt attempt;
    attempt.zone = record.zone;
    attempt.net = record.net;
    attempt.node = record.node;
    attempt.start = record.start;
    attempt.opened = opened;
    attempt.result = record.result;
    attempt.seconds = call_duration(record.start, record.end);
    attempts.push_back(attempt);
  }
};

}  // namespace

// Because the sum is carried in and out, summing "ab" and then "cd" gives the same value as
// "abcd"; plan_log_read relies on this to sum block by block. The cast keeps bytes above 127 from
// spreading their sign into the upper bits, and the product wraps at 64 bits.
std::uint64_t checksum_of(const char* bytes, std::size_t size, std::uint64_t sum) {
  for (std::size_t i = 0; i < size; ++i) {
    sum ^= static_cast<unsigned char>(bytes[i]);
    sum *= 1099511628211ull;
  }
  return sum;
}

std::optional<ExportError> plan_log_read(FileSystem& files, const std::string& name,
                                         const FileStatus& status,
                                         const std::optional<LogMark>& before, LogReadPlan& plan) {
  plan = LogReadPlan{};
  // No offset can be kept for such input, so the plan's mark stays at its defaults.
  if (name == "-" || !status.regular) {
    plan.whole = true;
    return std::nullopt;
  }
  Opened<InputFile> opened = files.open_for_reading(name.c_str());
  if (opened.file == nullptr) {
    IoError error = opened.error.value_or(IoError{});
    error.name = name;
    return ExportError{std::move(error), {}};
  }
  const InputFile& file = *opened.file;
  // The size is taken once; lines appended after the open are left for the next read.
  const std::int64_t size = file.size_at_open();
  auto buffer = std::make_unique<char[]>(kSumBlock);
  char front[kMagicMax];
  const ReadResult peeked = file.read_at(0, front, sizeof front);
  if (peeked.failed()) return read_fault(*peeked.error, name);
  // Tested before any summing, since line feeds and offsets in compressed bytes say nothing about
  // the log's lines.
  if (format_of_magic(std::string_view(front, peeked.got)) != Compression::kNone) {
    plan.whole = true;
    return std::nullopt;
  }
  // Sums the bytes from offset from up to to, going on from sum.
  const auto sum_span = [&](std::int64_t from, std::int64_t to, std::uint64_t& sum,
                            std::int64_t* last_line_end,
                            std::uint64_t* sum_at_line_end) -> std::optional<ExportError> {
    while (from < to) {
      const std::int64_t left = to - from;
      const std::size_t wanted =
          left < static_cast<std::int64_t>(kSumBlock) ? static_cast<std::size_t>(left) : kSumBlock;
      const ReadResult read = file.read_at(from, buffer.get(), wanted);
      if (read.failed()) return read_fault(*read.error, name);
      // The file may have become shorter since it was opened; without this the loop would never
      // end.
      if (read.got == 0) break;
      std::size_t line_end = read.got;
      // Looks back for the block's last line feed. With none, line_end falls to 0 and the line end
      // found in an earlier block stands.
      if (last_line_end != nullptr) {
        while (line_end > 0 && buffer[line_end - 1] != '\n') --line_end;
      }
      if (line_end > 0 && last_line_end != nullptr) {
        // Summed in two pieces so that the value at the line end can be saved while the sum runs
        // on. For "ab\ncd" read at 100, the line end is 103 and "cd" goes into the running sum
        // only.
        sum = checksum_of(buffer.get(), line_end, sum);
        *last_line_end = from + static_cast<std::int64_t>(line_end);
        *sum_at_line_end = sum;
        sum = checksum_of(buffer.get() + line_end, read.got - line_end, sum);
      } else {
        sum = checksum_of(buffer.get(), read.got, sum);
      }
      from += static_cast<std::int64_t>(read.got);
      if (read.at_end) break;
    }
    return std::nullopt;
  };
  std::uint64_t sum = kChecksumStart;
  if (before && before->device == status.device && before->inode == status.inode &&
      before->offset <= size) {
    // Sums only up to the old offset, with no line ends wanted; an equal sum means the bytes read
    // earlier are unchanged.
    if (auto error = sum_span(0, before->offset, sum, nullptr, nullptr)) return error;
    if (sum == before->checksum) {
      plan.goes_on = true;
      plan.begin = before->offset;
    } else {
      // The read starts over at 0, so the sum of the old span must not leak into the new one.
      sum = kChecksumStart;
    }
  }
  // With no new line feed the end stays at begin and the sum at its value there, so the plan is
  // empty and the mark keeps its offset.
  plan.end = plan.begin;
  std::uint64_t sum_at_end = sum;
  if (auto error = sum_span(plan.begin, size, sum, &plan.end, &sum_at_end)) return error;
  // Offset and checksum both belong to the last line feed; an unfinished last line is read again
  // once it is whole.
  plan.mark = LogMark{status.device, status.inode, plan.end, sum_at_end};
  return std::nullopt;
}

std::optional<ExportError> read_log(FileSystem& files, const std::string& name,
                                    const LogReadPlan& plan, const ScanState& state,
                                    LogContents& contents) {
  contents = LogContents{};
  // Goes into the scan as its starting state and comes out as its final one.
  contents.end_state = plan.goes_on ? state : ScanState{};
  // Nothing new to scan: the earlier state is handed back as it was, so an open attempt stays
  // open.
  if (!plan.whole && plan.end == plan.begin) return std::nullopt;
  OpenedLog log = plan.whole ? open_log(files, name.c_str())
                             : open_log_part(files, name.c_str(), plan.begin, plan.end);
  if (log.records == nullptr || log.error) {
    IoError error = log.error.value_or(IoError{});
    // A name the reader has set already is kept.
    if (error.name.empty()) error.name = name;
    return ExportError{std::move(error), {}};
  }
  HistoryConsumer consumer{contents.attempts};
  const ScannedLog scanned =
      scan_attempts(*log.records, consumer, contents.end_state, plan.goes_on);
  if (!scanned.read_to_end) {
    IoError error = scanned.read_error.value_or(IoError{IoOperation::kRead, name, 0});
    if (error.name.empty()) error.name = name;
    return ExportError{std::move(error), {}};
  }
  contents.period = scanned.period;
  contents.saw_tagged_line = scanned.saw_tagged_line;
  return std::nullopt;
}

DatedRead date_read(const LogContents& contents, bool resumed, int resumed_year,
                    const YearAnchor& anchor) {
  const std::vector<LogAttempt>& attempts = contents.attempts;
  // The resumed attempt was opened in an earlier read, so its stamp stays out of the sequence to
  // be dated.
  const std::size_t skipped = resumed && !attempts.empty() ? 1 : 0;
  std::vector<Stamp> stamps;
  stamps.reserve(attempts.size() + 2);
  // date_log follows the stamps in log order, so the first tagged line must go in before the
  // attempts and the last one after them.
  if (contents.saw_tagged_line) stamps.push_back(contents.period.first);
  for (std::size_t i = skipped; i < attempts.size(); ++i) stamps.push_back(attempts[i].opened);
  if (contents.saw_tagged_line) stamps.push_back(contents.period.last);
  const LogYears dated = date_log(stamps, anchor);
  DatedRead read;
  read.years.assign(attempts.size(), 0);
  read.out_of_order.assign(attempts.size(), false);
  const std::size_t first = contents.saw_tagged_line ? 1 : 0;
  for (std::size_t i = 0; i < attempts.size(); ++i) {
    if (i < skipped) {
      read.years[i] = resumed_year;
      continue;
    }
    // Turns an attempt's index into its stamp's. With a tagged line and a resumed attempt, attempt
    // 2 is at 1 + 2 - 1 = 2, after the first line's stamp and attempt 1's.
    const std::size_t at = first + i - skipped;
    read.years[i] = dated.years[at];
    read.out_of_order[i] = dated.out_of_order[at];
    if (read.out_of_order[i]) ++read.out_of_order_count;
  }
  if (contents.saw_tagged_line) {
    read.first_year = dated.years.front();
    read.last_year = dated.years.back();
  }
  return read;
}

// Needs one year for each attempt, at the same index, as date_read returns them.
std::vector<AttemptKey> attempt_keys(const std::vector<LogAttempt>& attempts,
                                     const std::vector<int>& years) {
  using Fields = std::tuple<int, int, int, int, int, int, std::int32_t, int, std::int32_t>;
  std::map<Fields, std::uint32_t> seen;
  std::vector<AttemptKey> keys;
  keys.reserve(attempts.size());
  for (std::size_t i = 0; i < attempts.size(); ++i) {
    const LogAttempt& attempt = attempts[i];
    const Stamp& start = attempt.start;
    // 01:02:03 gives 3600 + 120 + 3 = 3723.
    const std::int32_t clock = std::int32_t{start.hour} * 3600 + std::int32_t{start.minute} * 60 +
                               std::int32_t{start.second};
    const Fields fields{attempt.zone, attempt.net,   attempt.node,   years[i],        start.month,
                        start.day,    clock,         attempt.result, attempt.seconds};
    // A new entry starts at 0, so identical attempts get 0, 1, 2 in log order and stay apart as
    // keys.
    const std::uint32_t ordinal = seen[fields]++;
    keys.push_back(AttemptKey{attempt.zone, attempt.net, attempt.node, years[i], start.month,
                              start.day, clock, attempt.result, attempt.seconds, ordinal});
  }
  return keys;
}

namespace {

// One flag, four numbers of the record, five each for start and end, and four for opened; writer
// and reader must both match this count and order.
constexpr int kStateFields = 19;

}  // namespace

// Fields are known by position alone. The minute and second of opened share the last one: 34
// minutes 56 seconds is stored as 34 * 60 + 56 = 2096.
std::string scan_state_text(const ScanState& state) {
  const CallRecord& r = state.record;
  const long fields[kStateFields] = {
      state.in_attempt ? 1 : 0, r.zone, r.net, r.node, r.result,
      r.start.month, r.start.day, r.start.hour, r.start.minute, r.start.second,
      r.end.month, r.end.day, r.end.hour, r.end.minute, r.end.second,
      state.opened.month, state.opened.day, state.opened.hour,
      static_cast<long>(state.opened.minute) * 60 + state.opened.second};
  std::string text;
  for (long field : fields) {
    if (!text.empty()) text += ' ';
    text += std::to_string(field);
  }
  return text;
}

std::optional<ScanState> scan_state_of(const std::string& text) {
  long f[kStateFields] = {};
  const char* at = text.c_str();
  for (long& field : f) {
    char* end = nullptr;
    field = std::strtol(at, &end, 10);
    // strtol moved nowhere, so the text has too few numbers or something else in their place.
    if (end == at) return std::nullopt;
    at = end;
  }
  // Stamp's braces refuse a narrowing from long, hence the explicit casts.
  const auto u8 = [](long v) { return static_cast<std::uint8_t>(v); };
  const auto u16 = [](long v) { return static_cast<std::uint16_t>(v); };
  const auto i16 = [](long v) { return static_cast<std::int16_t>(v); };
  ScanState state;
  state.in_attempt = f[0] != 0;
  state.record.zone = i16(f[1]);
  state.record.net = i16(f[2]);
  state.record.node = i16(f[3]);
  state.record.result = static_cast<ResultType>(f[4]);
  state.record.start = Stamp{u8(f[5]), u8(f[6]), u16(f[7]), u16(f[8]), u16(f[9])};
  state.record.end = Stamp{u8(f[10]), u8(f[11]), u16(f[12]), u16(f[13]), u16(f[14])};
  // Undoes the packing: 2096 / 60 is minute 34 and 2096 % 60 is second 56.
  state.opened = Stamp{u8(f[15]), u8(f[16]), u16(f[17]), u16(f[18] / 60), u16(f[18] % 60)};
  return state;
}
