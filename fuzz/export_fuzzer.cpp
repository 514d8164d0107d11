// Fuzz target: any bytes as pav.dat through every format of pav-export. Each
// input ends either in one of the error lines for a file that is not a
// pav.dat, or in whole, well-formed output in every format.
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calls/data_file.h"
#include "common/memory_file_system.h"
#include "export/dat_input.h"
#include "export/export_command.h"
#include "fuzz/fuzz_support.h"

namespace {

bool starts_with(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

void check_error(const std::string& error) {
  const std::string_view head = "pav-export: fuzz.dat: ";
  FUZZ_CHECK(starts_with(error, head), "an error line without its program and file");
  const std::string_view what = std::string_view(error).substr(head.size());
  FUZZ_CHECK(ends_with(what, "bytes is not a whole number of 30-byte records") ||
                 (starts_with(what, "record ") &&
                  (ends_with(what, "is outside 0 to 7") || ends_with(what, "is outside 0 to 12") ||
                   ends_with(what, "is below 1"))),
             "an error line that is none of the known ones");
}

void check_csv(const std::string& csv, std::size_t records) {
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  FUZZ_CHECK(lines == records + 1, "CSV lines are not the records and the header");
  FUZZ_CHECK(ends_with(csv, "\r\n"), "CSV does not end in CR LF");
}

void check_json(const std::string& json, std::size_t records) {
  FUZZ_CHECK(starts_with(json, "[") && ends_with(json, "]\n"), "JSON is not one array");
  std::size_t objects = 0;
  for (std::size_t at = 0; (at = json.find("\n  {\"address\": ", at)) != std::string::npos; ++at) {
    ++objects;
  }
  FUZZ_CHECK(objects == records, "JSON objects are not the records");
}

void check_html(const std::string& html, std::size_t records) {
  FUZZ_CHECK(starts_with(html, "<!DOCTYPE html>\n") && ends_with(html, "</html>\n"),
             "the page is not whole");
  FUZZ_CHECK((records == 0) == (html.find("id=\"no-attempts\"") != std::string::npos),
             "the page says no attempts when there were some, or not when there were none");
}

}  // namespace

// The bytes read back as standard input, record by record as pav-export
// reads a stream: the records of the whole-record part, then the first bad record's
// line, or else the length line when a record is cut short.
void check_stream(std::string_view bytes) {
  const std::string_view whole = bytes.substr(0, bytes.size() - bytes.size() % 30);
  std::vector<CallRecord> records;
  std::string expected;
  if (decode_dat_records(whole, "standard input", records, expected) && whole != bytes) {
    std::vector<CallRecord> none;
    decode_dat_records(bytes, "standard input", none, expected);
  }
  MemoryFileSystem files;
  files.standard_input = std::string(bytes);
  DatReader reader;
  FUZZ_CHECK(!reader.open(files, "-"), "standard input did not open");
  CallRecord record;
  DatStep step;
  std::size_t read = 0;
  while ((step = reader.next(record)) == DatStep::kRecord) {
    std::uint8_t raw[30];
    encode_call_record(record, raw);
    FUZZ_CHECK(read < records.size() && std::memcmp(raw, bytes.data() + read * 30, 30) == 0,
               "the stream gave another record");
    ++read;
  }
  FUZZ_CHECK(step == DatStep::kEnd ? expected.empty() && read * 30 == bytes.size()
                                   : error_line(reader.error()) == expected,
             "the stream's end or error is not the one of the same bytes in memory");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<CallRecord> records;
  std::string error;
  if (size <= 8192) check_stream(bytes);
  if (!decode_dat_records(bytes, "fuzz.dat", records, error)) {
    check_error(error);
    return 0;
  }
  FUZZ_CHECK(records.size() * 30 == size, "records were lost in decoding");
  check_csv(format_records(records, ExportFormat::kCsv, "fuzz.dat"), records.size());
  check_json(format_records(records, ExportFormat::kJson, "fuzz.dat"), records.size());
  check_html(format_records(records, ExportFormat::kHtml, "fuzz.dat"), records.size());
  return 0;
}
