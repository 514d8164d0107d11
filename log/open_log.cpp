// Opening the log and taking its first tagged line.
#include "log/open_log.h"

#include <utility>

OpenedLog open_log(FileSystem& files, const char* name, ReadOptions options, ReadFault fault) {
  OpenedLog log;
  int error_number = 0;
  std::unique_ptr<LogFile> file = LogFile::open(files, name, error_number, fault);
  if (file == nullptr) {
    log.error = IoError{IoOperation::kOpen, name, error_number};
    return log;
  }
  log.lines = std::make_unique<RecordStream>(std::move(file), options);
  if (log.lines->peek() == nullptr && log.lines->read_failed()) {
    log.error = IoError{IoOperation::kRead, name, log.lines->error_number()};
  }
  return log;
}
