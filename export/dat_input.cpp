// Reading and checking pav.dat; see dat_input.h.
#include "export/dat_input.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "calls/data_file.h"
#include "common/month_names.h"
#include "common/result_type.h"

namespace {

std::string system_error(const char* what, const std::string& name, int error_number) {
  return "pav-export: " + std::string(what) + " " + name + ": " + std::strerror(error_number);
}

std::string record_error(std::string_view name, std::size_t index, const std::string& what) {
  return "pav-export: " + std::string(name) + ": record " + std::to_string(index + 1) + ": " +
         what;
}

// The first fault of a record, or an empty text when it has none.
std::string record_fault(const CallRecord& record) {
  if (record.result < 0 || record.result >= kResultTypeCount) {
    return "result " + std::to_string(record.result) + " is outside 0 to 7";
  }
  if (record.start.month >= kMonthNameCount) {
    return "month " + std::to_string(record.start.month) + " is outside 0 to 12";
  }
  if (record.count < 1) return "count " + std::to_string(record.count) + " is below 1";
  return {};
}

}  // namespace

std::string input_display_name(const char* name) {
  return std::strcmp(name, "-") == 0 ? "standard input" : name;
}

bool read_dat_bytes(const char* name, std::string& bytes, std::string& error) {
  const bool from_stdin = std::strcmp(name, "-") == 0;
  std::FILE* file = from_stdin ? stdin : std::fopen(name, "rb");
  if (file == nullptr) {
    error = system_error("cannot open", name, errno);
    return false;
  }
  bytes.clear();
  char block[64 * 1024];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
  const bool failed = std::ferror(file) != 0;
  const int read_errno = errno;
  if (!from_stdin) std::fclose(file);
  if (failed) {
    error = system_error("cannot read", input_display_name(name), read_errno);
    return false;
  }
  return true;
}

bool decode_dat_records(std::string_view bytes, std::string_view name,
                        std::vector<CallRecord>& records, std::string& error) {
  if (bytes.size() % kCallRecordSize != 0) {
    error = "pav-export: " + std::string(name) + ": " + std::to_string(bytes.size()) +
            " bytes is not a whole number of 30-byte records";
    return false;
  }
  records.clear();
  records.reserve(bytes.size() / kCallRecordSize);
  for (std::size_t at = 0; at < bytes.size(); at += kCallRecordSize) {
    std::uint8_t raw[kCallRecordSize];
    std::memcpy(raw, bytes.data() + at, kCallRecordSize);
    const CallRecord record = decode_call_record(raw);
    if (const std::string fault = record_fault(record); !fault.empty()) {
      error = record_error(name, records.size(), fault);
      return false;
    }
    records.push_back(record);
  }
  return true;
}
