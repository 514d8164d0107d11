// The date a pav.dat file's records are dated by, the same for a history
// and a page, and what gave it: --date, else the last folder of the file's
// name that is a date (the nightly archive/2027-01-05/pav.dat), else the
// file's modification time, in local time; standard input, which has
// neither, takes the day of the run's clock.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "export/history_dates.h"
#include "platform/file_system.h"

// What gave a file its date.
enum class DateSource { kOption, kFolder, kFileTime, kClock };

struct FileDate {
  IsoDate date;
  DateSource source;
};

// The local calendar's day of a moment.
IsoDate local_date(std::time_t time);

// The date of the last folder of the name that is named YYYY-MM-DD with a
// valid date, or nothing. Folders end in / or, as Windows writes names, \.
std::optional<IsoDate> folder_date(std::string_view name);

// The date of the pav.dat file of that name ("-" for standard input): the
// one given, else its folder's, else its modification time's, else the day
// of now.
FileDate date_of_file(FileSystem& files, const std::string& name,
                      const std::optional<IsoDate>& given, std::time_t now);

// The date and what gave it, as --into tells it: "dated 2027-01-05 by its
// folder".
std::string dated_text(const FileDate& date);
