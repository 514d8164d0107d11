// The date of a pav.dat file; see file_dates.h.
#include "export/file_dates.h"

#include "platform/local_time.h"

// tm_year counts from 1900 and tm_mon from 0, and only the year is adjusted, so IsoDate holds its
// month from 0: 5 January 2027 is {2027, 0, 5}.
IsoDate local_date(std::time_t time) {
  const std::tm local = local_time(time);
  return IsoDate{local.tm_year + 1900, local.tm_mon, local.tm_mday};
}

// The innermost dated folder wins, as each later match replaces the one before:
// 2026-12-31/2027-01-05/pav.dat gives 2027-01-05. A name without a separator gives none.
std::optional<IsoDate> folder_date(std::string_view name) {
  std::optional<IsoDate> date;
  // Each folder ends at a separator; the file's own name, after the last
  // one, is none.
  for (std::size_t start = 0, end = name.find_first_of("/\\"); end != std::string_view::npos;
       start = end + 1, end = name.find_first_of("/\\", start)) {
    if (const std::optional<IsoDate> folder = parse_iso_date(name.substr(start, end - start))) {
      date = folder;
    }
  }
  return date;
}

// The first source that answers decides: the given date, a folder, the file's time, then now.
// Standard input has no name to examine, and a file without a status also falls through to now.
FileDate date_of_file(FileSystem& files, const std::string& name,
                      const std::optional<IsoDate>& given, std::time_t now) {
  if (given) return {*given, DateSource::kOption};
  if (name != "-") {
    if (const std::optional<IsoDate> folder = folder_date(name)) {
      return {*folder, DateSource::kFolder};
    }
    if (const std::optional<FileStatus> status = files.status(name.c_str())) {
      return {local_date(static_cast<std::time_t>(status->modified)), DateSource::kFileTime};
    }
  }
  return {local_date(now), DateSource::kClock};
}

std::string dated_text(const FileDate& date) {
  // This initial text is the one kClock keeps.
  const char* source = "today's date";
  switch (date.source) {
    case DateSource::kOption:
      source = "--date";
      break;
    case DateSource::kFolder:
      source = "its folder";
      break;
    case DateSource::kFileTime:
      source = "its modification time";
      break;
    case DateSource::kClock:
      break;
  }
  return "dated " + iso_text(date.date) + " by " + source;
}
