// Opening the log: its stream of line records, and the stamp of its first
// tagged line, which opening consumes.
#pragma once

#include <memory>

#include "common/file_system.h"
#include "common/io_error.h"
#include "common/stamp.h"
#include "log/line_stream.h"
#include "log/log_file.h"

struct OpenedLog {
  std::unique_ptr<LineStream> lines;  // nullptr when the log could not be opened
  Stamp first_stamp{};                // all zero when the log has no tagged line
  IoResult error;  // why it could not be opened, or the failure of the first read
};

// Opens the log and consumes its first tagged line for its stamp. Returns no
// lines and an open error when it cannot be opened; the lines and a read
// error when the first read fails.
OpenedLog open_log(FileSystem& files, const char* name, ReadOptions options = {},
                   ReadFault fault = {});
