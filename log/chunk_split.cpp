// Splitting a chunk into records: nearly every line straight from the read
// buffer, the rest through the reader.
#include "log/chunk_split.h"

#include <string_view>

#include "log/fixed_layout_line.h"
#include "log/line_parser.h"

namespace {

// The records of a chunk as its lines are read: a run of plain lines folds
// into the record of its last line, but the first record made is never
// folded into.
class RecordFolder {
 public:
  explicit RecordFolder(std::vector<LineRecord>& records)
      : records_(records), first_(records.size()) {}

  std::size_t size() const { return records_.size(); }

  void add(const LineRecord& record) {
    take_pending_stamp();
    if (record.kind != LineKind::kStampOnly) {
      fold_ = false;
    } else if (fold_) {
      records_.back().stamp = record.stamp;
      return;
    } else {
      fold_ = records_.size() > first_;
    }
    records_.push_back(record);
  }

  // A plain tagged line in the fixed layout at p. When it folds, its stamp
  // is read only once the run it belongs to ends or the bytes may change:
  // take_pending_stamp.
  void add_plain(const char* p) {
    if (fold_) {
      pending_ = p;
      return;
    }
    LineRecord record{};
    record.stamp = fixed_layout_stamp(p);
    add(record);
  }

  // Puts the stamp of the last plain line folded into its record.
  void take_pending_stamp() {
    if (pending_ == nullptr) return;
    records_.back().stamp = fixed_layout_stamp(pending_);
    pending_ = nullptr;
  }

 private:
  std::vector<LineRecord>& records_;
  std::size_t first_;
  // The last record is plain and not the first made: a plain line folds into it.
  bool fold_ = false;
  const char* pending_ = nullptr;
};

// Splits a tagged line that is not plain and adds its record. Kept out of
// the loop over the lines, which it would crowd: few lines come here.
[[gnu::noinline]] void add_tagged_line(const char* p, const WholeLine& whole,
                                       RecordFolder& records) {
  LogLine line;
  parse_whole_line(p, whole, line);
  records.add(line_record(line));
}

// Splits the whole lines at the front of the chunk's buffered bytes straight
// from the buffer, as read_tagged_line would split them, while records holds
// fewer than most; returns the bytes of the lines taken. Stops at a line that
// is longer than a piece or not wholly buffered, where the reader takes over.
std::size_t split_buffered_lines(const ChunkCursor::BufferedLines& buffered,
                                 RecordFolder& records, std::size_t most) {
  const char* const begin = buffered.bytes.data();
  const char* const end = begin + buffered.bytes.size();
  const char* const starts_end = begin + buffered.line_starts;
  const char* p = begin;
  while (p < starts_end && records.size() < most) {
    const WholeLine whole = next_whole_line(p, end);
    if (whole.size == 0) break;
    switch (whole.kind) {
      case LineClass::kUntagged:
        break;
      case LineClass::kPlain:
        records.add_plain(p);
        break;
      case LineClass::kFixedLayout:
      case LineClass::kOther:
        add_tagged_line(p, whole, records);
        break;
    }
    p += whole.size;
  }
  records.take_pending_stamp();
  return static_cast<std::size_t>(p - begin);
}

}  // namespace

bool split_chunk(ChunkCursor& chunk, std::vector<LineRecord>& records, std::size_t most) {
  RecordFolder folder(records);
  LogLine line{};
  while (records.size() < most) {
    // Nearly every line is split straight from the buffered bytes; the
    // reader takes the rest, one piece at a time.
    const std::size_t used = split_buffered_lines(chunk.buffered_lines(), folder, most);
    if (used > 0) chunk.take_buffered(used);
    if (records.size() >= most) return false;
    if (!read_tagged_line(chunk, line)) return true;
    folder.add(line_record(line));
  }
  return false;
}
