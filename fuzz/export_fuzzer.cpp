// Fuzz target: any bytes as pav.dat through pav-export's own reader and every
// format, on files held in memory. The bytes are read as a file (the length
// checked at open) and, when short, as standard input (record by record as a
// stream is read): both give
// the same records and the same error line, and each input ends either in
// one of the error lines for a file that is not a pav.dat, or in whole,
// well-formed output in every format.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/dat_input.h"
#include "export/record_formatter.h"
#include "fuzz/fuzz_support.h"
#include "support/memory_file_system.h"

namespace {

// The date of the file the records are read from, which dates them on the page.
constexpr IsoDate kFileDate{2027, 5, 15};

bool starts_with(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The error line without its program and file; aborts when it is none of
// the known ones.
std::string_view checked_error(const std::string& error, std::string_view name) {
  const std::string head = "pav-export: " + std::string(name) + ": ";
  FUZZ_CHECK(starts_with(error, head), "an error line without its program and file");
  const std::string_view what = std::string_view(error).substr(head.size());
  FUZZ_CHECK(ends_with(what, "bytes is not a whole number of 30-byte records") ||
                 (starts_with(what, "record ") &&
                  (ends_with(what, "is outside 0 to 7") || ends_with(what, "is outside 0 to 12") ||
                   ends_with(what, "is below 1"))),
             "an error line that is none of the known ones");
  return what;
}

struct Read {
  std::vector<CallRecord> records;
  std::string raw;    // the bytes of the records
  std::string error;  // empty when every record was read
};

Read read_all(FileSystem& files, const char* name) {
  Read read;
  DatReader reader;
  if (const std::optional<ExportError> error = reader.open(files, name)) {
    read.error = error_line(*error);
    return read;
  }
  CallRecord record;
  DatStep step;
  while ((step = reader.next(record)) == DatStep::kRecord) {
    read.records.push_back(record);
    read.raw += reader.record_bytes();
  }
  if (step == DatStep::kFault) read.error = error_line(reader.error());
  return read;
}

void check_formats(const std::vector<CallRecord>& records) {
  const std::size_t n = records.size();
  const std::string csv = format_records(records, ExportFormat::kCsv, "fuzz.dat", kFileDate);
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  FUZZ_CHECK(lines == n + 1 && ends_with(csv, "\r\n"),
             "CSV lines are not the records and the header");
  const std::string json = format_records(records, ExportFormat::kJson, "fuzz.dat", kFileDate);
  FUZZ_CHECK(starts_with(json, "[") && ends_with(json, "]\n"), "JSON is not one array");
  std::size_t objects = 0;
  for (std::size_t at = 0; (at = json.find("\n  {\"address\": ", at)) != std::string::npos; ++at) {
    ++objects;
  }
  FUZZ_CHECK(objects == n, "JSON objects are not the records");
  const std::string lines_json =
      format_records(records, ExportFormat::kJsonLines, "fuzz.dat", kFileDate);
  std::size_t json_lines = 0;
  for (std::size_t at = 0; at < lines_json.size(); at = lines_json.find('\n', at) + 1) {
    FUZZ_CHECK(starts_with(std::string_view(lines_json).substr(at), "{\"address\": "),
               "a JSON line that is not an object");
    ++json_lines;
  }
  FUZZ_CHECK(json_lines == n, "JSON Lines are not the records");
  const std::string html = format_records(records, ExportFormat::kHtml, "fuzz.dat", kFileDate);
  FUZZ_CHECK(starts_with(html, "<!DOCTYPE html>\n") && ends_with(html, "</html>\n"),
             "the page is not whole");
  FUZZ_CHECK((n == 0) == (html.find("id=\"no-attempts\"") != std::string::npos),
             "the page says no attempts when there were some, or not when there were none");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  MemoryFileSystem files;
  files.files["fuzz.dat"] = bytes;
  const Read file = read_all(files, "fuzz.dat");
  FUZZ_CHECK(file.raw == bytes.substr(0, file.raw.size()), "the file gave other records");
  if (!file.error.empty()) {
    checked_error(file.error, "fuzz.dat");
  } else {
    FUZZ_CHECK(file.raw == bytes, "records were lost in reading");
  }
  if (size <= 8192) {
    // A stream's length is not known ahead: it reads the records before a
    // cut, then says how long it was; otherwise it agrees with the file.
    files.standard_input = bytes;
    const Read stream = read_all(files, "-");
    FUZZ_CHECK(stream.raw == bytes.substr(0, stream.raw.size()), "the stream gave other records");
    const std::string_view stream_error =
        stream.error.empty() ? "" : checked_error(stream.error, "standard input");
    const std::string_view file_error =
        file.error.empty() ? "" : checked_error(file.error, "fuzz.dat");
    if (size % 30 == 0) {
      FUZZ_CHECK(stream.raw == file.raw && stream_error == file_error,
                 "the stream and the file of the same bytes disagree");
    } else {
      FUZZ_CHECK(file.records.empty() && ends_with(file_error, "records"),
                 "a cut file was not refused at open");
      FUZZ_CHECK(!stream.error.empty(), "a cut stream ended without an error");
    }
  }
  if (file.error.empty()) check_formats(file.records);
  return 0;
}
