// Opening the log and taking its first tagged line.
#include "log/open_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/output_file.h"

OpenedLog open_log(const char* name, ReadOptions options, ReadFault fault) {
  OpenedLog log;
  std::unique_ptr<LogFile> file = LogFile::open(name, fault);
  if (file == nullptr) {
    print_file_error("opening", name, errno);
    return log;
  }
  log.lines = std::make_unique<LineStream>(std::move(file), options);
  if (const LineRecord* first = log.lines->next()) {
    log.first_stamp = first->stamp;
  } else if (log.lines->read_failed()) {
    print_read_error(*log.lines);
  }
  return log;
}

void print_read_error(const LineStream& lines) { print_read_failure(lines.error_number()); }

void print_read_failure(int error_number) {
  // The system's text is followed by a line end of its own.
  std::printf("fgets error (%d): %s\n\n", error_number, std::strerror(error_number));
}
