// Fuzz target: any bytes as a nodelist. The list is read whole and in
// pieces of sizes taken from its first byte, which must give the same lines
// and the same count of lines not understood; then read as a file into a
// directory that wants every address it understood, whose entries must be
// valid UTF-8 free of control characters, and whose names every format
// must write as whole rows: one CSV line per record, one JSON object each,
// a whole page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result_type.h"
#include "export/nodelist.h"
#include "export/record_formatter.h"
#include "export/text_append.h"
#include "fuzz/fuzz_support.h"
#include "support/memory_file_system.h"

namespace {

// The date of the file the records are read from, which dates them on the page.
constexpr IsoDate kFileDate{2027, 5, 15};

// The understood lines, in order.
struct Gathered final : NodelistSink {
  struct Line {
    std::uint64_t key;
    Listing listing;
    std::string name, location;
    bool operator==(const Line&) const = default;
  };
  std::vector<Line> lines;
  void take(const NodelistLine& line) override {
    lines.push_back(Line{line.key, line.listing, std::string(line.name), std::string(line.location)});
  }
};

struct Parsed {
  Gathered gathered;
  std::uint64_t bad = 0, first = 0;
};

void parse_in_pieces(std::string_view bytes, std::size_t piece, Parsed& parsed) {
  NodelistParser parser(parsed.gathered);
  for (std::size_t at = 0; at < bytes.size(); at += piece) parser.feed(bytes.substr(at, piece));
  parser.finish();
  parsed.bad = parser.lines_not_understood();
  parsed.first = parser.first_not_understood();
}

std::size_t count_of(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string_view::npos; at += part.size()) {
    ++count;
  }
  return count;
}

void check_entry_text(const std::string& text) {
  FUZZ_CHECK(valid_utf8(text) == text, "an entry's text is not valid UTF-8");
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(byte >= 0x20 && byte != 0x7F && c != '_', "an entry's text holds a control or '_'");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Parsed whole, pieces;
  parse_in_pieces(bytes, bytes.size() + 1, whole);
  parse_in_pieces(bytes, size == 0 ? 1 : 1 + data[0] % 16, pieces);
  FUZZ_CHECK(whole.gathered.lines == pieces.gathered.lines, "pieces gave other lines");
  FUZZ_CHECK(whole.bad == pieces.bad && whole.first == pieces.first,
             "pieces gave another count of lines not understood");
  // A line ends at CR LF, CR or LF: the CRs and LFs, less the CR LF pairs.
  const std::size_t line_ends =
      count_of(bytes, "\n") + count_of(bytes, "\r") - count_of(bytes, "\r\n") + 1;
  FUZZ_CHECK(whole.bad + whole.gathered.lines.size() <= line_ends, "more lines than the list has");
  FUZZ_CHECK((whole.bad == 0) == (whole.first == 0) && whole.first <= line_ends,
             "the first line not understood is not one of the list's");

  // The directory wants the addresses of the first lines, keeps the entry
  // of each one's first line, and the formats write them whole.
  MemoryFileSystem files;
  files.files["fuzz.lst"] = std::string(bytes);
  NodeDirectory directory;
  std::vector<CallRecord> records;
  for (const Gathered::Line& line : whole.gathered.lines) {
    if (records.size() == 64) break;
    CallRecord record{};
    record.zone = static_cast<std::int16_t>(line.key >> 32);
    record.net = static_cast<std::int16_t>(line.key >> 16 & 0xFFFF);
    record.node = static_cast<std::int16_t>(line.key & 0xFFFF);
    record.result = kConnect;
    record.count = 1;
    directory.want(record.zone, record.net, record.node);
    records.push_back(record);
  }
  std::vector<std::string> warnings;
  FUZZ_CHECK(!read_nodelist(files, "fuzz.lst", directory, warnings), "the list could not be read");
  FUZZ_CHECK(warnings.size() == (whole.bad == 0 ? 0u : 1u), "not one warning for the bad lines");
  for (const CallRecord& record : records) {
    const NodeEntry& entry = directory.find(record.zone, record.net, record.node);
    FUZZ_CHECK(entry.listed != Listing::kNo, "a wanted address that the list holds is not found");
    check_entry_text(entry.system);
    check_entry_text(entry.location);
  }
  const std::size_t n = records.size();
  const std::string csv =
      format_records(records, ExportFormat::kCsv, "fuzz.dat", kFileDate, &directory);
  FUZZ_CHECK(count_of(csv, "\r\n") == n + 1 && count_of(csv, "\n") == n + 1,
             "CSV lines are not the records and the header");
  const std::string lines =
      format_records(records, ExportFormat::kJsonLines, "fuzz.dat", kFileDate, &directory);
  FUZZ_CHECK(count_of(lines, "\n") == n && count_of(lines, "{\"address\": ") == n,
             "JSON Lines are not one object a record");
  const std::string html =
      format_records(records, ExportFormat::kHtml, "fuzz.dat", kFileDate, &directory);
  FUZZ_CHECK(html.size() >= 8 && html.substr(html.size() - 8) == "</html>\n", "the page is not whole");
  FUZZ_CHECK(valid_utf8(html) == html, "the page is not valid UTF-8");
  return 0;
}
