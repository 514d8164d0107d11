// Opening the log: its stream of line records, its first read made, so
// that a log that cannot be read says so when it is opened.
#pragma once

#include <cstdint>
#include <memory>

#include "common/stamp.h"
#include "log/compression.h"
#include "log/log_file.h"
#include "log/record_stream.h"
#include "platform/file_system.h"
#include "platform/io_error.h"

struct OpenedLog {
  std::unique_ptr<RecordStream> records;  // nullptr when the log could not be opened
  IoResult error;  // why it could not be opened, or the failure of the first read
  // The compressed format of a log refused because this build has no
  // library for it (error ENOTSUP); kNone otherwise.
  Compression unread_format = Compression::kNone;
};

// Opens the log and makes its first read, taking no record. Returns no
// records and an open error when it cannot be opened, or when it begins with
// the magic of a compressed format this build cannot read; the records and a
// read error when the first read fails.
OpenedLog open_log(FileSystem& files, const char* name, ReadOptions options = {});

// Opens the stretch of the named plain log (a regular file) from offset
// begin up to offset end, read as a whole log would be, and makes its first
// read; errors as open_log's. For a log read on from where an earlier read
// ended.
OpenedLog open_log_part(FileSystem& files, const char* name, std::int64_t begin, std::int64_t end,
                        ReadOptions options = {});
