// The history database in SQLite; see history.h. A history is pav's when
// its application_id is "PAVH"; its two tables are told in pav-export(1):
// the files added, each with its date, and the attempts, each record with
// its full date, once per its 30 bytes, year and copy (the second of two
// equal records of one file is a copy of its own, standing for its own
// attempts). Only the key's columns say NOT NULL: this SQLite's integrity
// check misreads NOT NULL in the other columns of a table WITHOUT ROWID,
// and pav-export writes them all. Each call is one transaction under SQLite's rollback journal,
// so a failure or a kill at any moment leaves the history as it was.
#include <sqlite3.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "calls/data_file.h"
#include "common/month_names.h"
#include "export/export_row.h"
#include "export/file_dates.h"
#include "export/history.h"
#include "export/log_history.h"
#include "export/log_years.h"
#include "export/text_append.h"
#include "platform/local_time.h"

namespace {

constexpr int kApplicationId = 0x50415648;  // "PAVH"
// Version 1 holds the files added and their records; version 2 adds the
// logs read, their reads and the attempts found in them. A history of
// version 1 is read as it is and upgraded in place by the first add.
constexpr int kSchemaVersion = 2;
// How long a call waits for another process's write to end.
constexpr int kBusyMilliseconds = 2000;

constexpr char kSchema[] = R"(
CREATE TABLE files (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  date TEXT NOT NULL,
  added TEXT NOT NULL,
  records INTEGER NOT NULL,
  new INTEGER NOT NULL
);
CREATE TABLE attempts (
  date TEXT,
  address TEXT,
  zone INTEGER,
  net INTEGER,
  node INTEGER,
  month TEXT,
  day INTEGER,
  result INTEGER,
  count INTEGER,
  seconds INTEGER,
  file INTEGER REFERENCES files (id),
  year INTEGER NOT NULL,
  copy INTEGER NOT NULL,
  record BLOB NOT NULL,
  PRIMARY KEY (record, year, copy)
) WITHOUT ROWID;
PRAGMA application_id = 1346459208;
PRAGMA user_version = 1;
)";

// What version 2 adds: each log read (by its name, with where the last read
// of it ended), each read, and each attempt found in a log, once by its key.
constexpr char kLogSchema[] = R"(
CREATE TABLE logs (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  device INTEGER,
  inode INTEGER,
  read_to INTEGER,
  checksum INTEGER,
  last_line TEXT,
  state TEXT,
  open_year INTEGER
);
CREATE TABLE reads (
  id INTEGER PRIMARY KEY,
  log INTEGER NOT NULL REFERENCES logs (id),
  first_line TEXT,
  last_line TEXT,
  added TEXT NOT NULL,
  attempts INTEGER NOT NULL,
  new INTEGER NOT NULL,
  out_of_order INTEGER NOT NULL,
  from_byte INTEGER NOT NULL,
  to_byte INTEGER NOT NULL
);
CREATE TABLE log_attempts (
  date TEXT,
  time TEXT,
  address TEXT,
  zone INTEGER NOT NULL,
  net INTEGER NOT NULL,
  node INTEGER NOT NULL,
  year INTEGER NOT NULL,
  month INTEGER NOT NULL,
  day INTEGER NOT NULL,
  clock INTEGER NOT NULL,
  result INTEGER NOT NULL,
  seconds INTEGER NOT NULL,
  ordinal INTEGER NOT NULL,
  out_of_order INTEGER,
  read INTEGER REFERENCES reads (id),
  log INTEGER REFERENCES logs (id),
  open INTEGER,
  PRIMARY KEY (zone, net, node, year, month, day, clock, result, seconds, ordinal)
) WITHOUT ROWID;
CREATE INDEX log_attempts_by_date ON log_attempts (date);
PRAGMA user_version = 2;
)";

// Closing a connection with an open transaction rolls it back; add_to counts on this whenever it
// returns early.
struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

ExportError fault(const std::string& name, const std::string& what) {
  return ExportError{{}, "pav-export: " + name + ": " + what};
}

// The line of a failed step of SQLite, in the user's words where they fit.
ExportError sqlite_fault(sqlite3* db, const std::string& name, int code) {
  const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  // The low byte is the primary code; extended codes such as SQLITE_BUSY_SNAPSHOT carry more above
  // it and land in the same case.
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return fault(name, "the database is locked: another process is writing it");
    case SQLITE_READONLY:
      return fault(name, "the database is read-only (" + message + ")");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return fault(name, "the database is damaged (" + message + ")");
    case SQLITE_NOMEM:
      throw std::bad_alloc();
    default:
      return fault(name, message);
  }
}

class Connection {
 public:
  // The history told by its name, opened at path (a new one's own name
  // until it is in place), the name when path is empty.
  explicit Connection(std::string name, std::string path = {})
      : name_(std::move(name)), path_(path.empty() ? name_ : std::move(path)) {}

  std::optional<ExportError> open(int flags) {
    sqlite3* handle = nullptr;
    const int code = sqlite3_open_v2(path_.c_str(), &handle, flags, nullptr);
    db_.reset(handle);
    if (code != SQLITE_OK) return sqlite_fault(handle, name_, code);
    sqlite3_busy_timeout(handle, kBusyMilliseconds);
    return std::nullopt;
  }

  // Runs each statement of sql in turn, so the whole of kSchema goes through in one call; prepare
  // takes only the first statement of its text.
  std::optional<ExportError> execute(const char* sql) {
    const int code = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return sqlite_fault(db_.get(), name_, code);
    return std::nullopt;
  }

  std::optional<ExportError> prepare(const char* sql, Statement& statement) {
    sqlite3_stmt* handle = nullptr;
    const int code = sqlite3_prepare_v2(db_.get(), sql, -1, &handle, nullptr);
    statement.reset(handle);
    if (code != SQLITE_OK) return sqlite_fault(db_.get(), name_, code);
    return std::nullopt;
  }

  // The one number a query gives.
  std::optional<ExportError> number(const char* sql, std::int64_t& value) {
    Statement statement;
    if (auto error = prepare(sql, statement)) return error;
    const int code = sqlite3_step(statement.get());
    if (code != SQLITE_ROW) return sqlite_fault(db_.get(), name_, code);
    value = sqlite3_column_int64(statement.get(), 0);
    return std::nullopt;
  }

  // Runs a statement that gives no rows; the rows it changed.
  std::optional<ExportError> run(sqlite3_stmt* statement, int& changes) {
    const int code = sqlite3_step(statement);
    // The reset comes before the result is judged, so the statement is ready for its next use
    // after a failure too. Its bindings survive the reset.
    sqlite3_reset(statement);
    if (code != SQLITE_DONE) return sqlite_fault(db_.get(), name_, code);
    // An INSERT OR IGNORE that met an existing key counts 0 here, which is how add_file tells new
    // records from old ones.
    changes = sqlite3_changes(db_.get());
    return std::nullopt;
  }

  // Checks that the history is pav's and of a version this pav-export
  // knows. When may_create (an add, in its transaction), an empty database
  // becomes one and an older one is upgraded to the current version.
  std::optional<ExportError> check_schema(bool may_create) {
    std::int64_t application = 0, objects = 0, version = 0;
    if (auto error = number("PRAGMA application_id", application)) return error;
    if (auto error = number("SELECT count(*) FROM sqlite_master", objects)) return error;
    if (application == 0 && objects == 0) {
      if (!may_create) return fault(name_, "the database is empty: no history was added to it");
      if (auto error = execute(kSchema)) return error;
      application = kApplicationId;
    }
    if (application != kApplicationId) return fault(name_, "not a pav history database");
    if (auto error = number("PRAGMA user_version", version)) return error;
    if (version < 1 || version > kSchemaVersion) {
      return fault(name_, "a history of schema version " + std::to_string(version) +
                              ", which this pav-export does not know");
    }
    if (version < 2 && may_create) {
      if (auto error = execute(kLogSchema)) return error;
      version = 2;
    }
    version_ = static_cast<int>(version);
    return std::nullopt;
  }

  // Checks that every page of the history reads as SQLite wrote it (its
  // integrity check, which reads each page once; its quick check misreads
  // NOT NULL in a table WITHOUT ROWID), so that an add to a damaged history
  // fails as its read would, and adds nothing beside the damage.
  std::optional<ExportError> check_pages() {
    Statement statement;
    if (auto error = prepare("PRAGMA integrity_check(1)", statement)) return error;
    const int code = sqlite3_step(statement.get());
    if (code != SQLITE_ROW) return sqlite_fault(db_.get(), name_, code);
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    const std::string found = text ? text : "";
    if (found != "ok") return fault(name_, "the database is damaged (" + found + ")");
    return std::nullopt;
  }

  // The schema version found by check_schema.
  int version() const { return version_; }

  sqlite3* get() const { return db_.get(); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string path_;
  Database db_;
  int version_ = 0;
};

std::string local_time_text(std::time_t time) {
  const std::tm local = local_time(time);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// The statements of one call that adds files.
class Adder {
 public:
  explicit Adder(Connection& connection) : connection_(connection) {}

  // Must run after check_schema, since the statements name tables that have to exist by then. The
  // counts in a files row start at 0, and update_file_ fills them in once the file has been read.
  std::optional<ExportError> prepare() {
    if (auto error = connection_.prepare(
            "INSERT INTO files (name, date, added, records, new) VALUES (?, ?, ?, 0, 0)",
            insert_file_)) {
      return error;
    }
    if (auto error = connection_.prepare("UPDATE files SET records = ?, new = ? WHERE id = ?",
                                         update_file_)) {
      return error;
    }
    return connection_.prepare(
        "INSERT OR IGNORE INTO attempts (date, address, zone, net, node, month, day, result, "
        "count, seconds, file, year, copy, record) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        insert_attempt_);
  }

  // Adds the file's records; the line that says how many were new.
  std::optional<ExportError> add_file(FileSystem& files, const std::string& input,
                                      const IsoDate& date, const std::string& added,
                                      std::string& line) {
    DatReader reader;
    if (auto error = reader.open(files, input.c_str())) return error;
    const std::string display = input_display_name(input.c_str());
    const std::string date_text = iso_text(date);
    sqlite3_stmt* file = insert_file_.get();
    sqlite3_bind_text(file, 1, input.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(file, 2, date_text.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(file, 3, added.c_str(), -1, SQLITE_TRANSIENT);
    int changes = 0;
    if (auto error = connection_.run(file, changes)) return error;
    // The id SQLite gave the files row just inserted; the attempts and the closing update refer to
    // it.
    const std::int64_t id = sqlite3_last_insert_rowid(connection_.get());
    std::unordered_map<std::string, int> copies;  // of the records of this file
    std::int64_t records = 0, added_records = 0;
    CallRecord record;
    DatStep step;
    while ((step = reader.next(record)) == DatStep::kRecord) {
      ++records;
      // Numbers equal records within this file from 0: two equal ones get copies 0 and 1 and both
      // are kept. When the same file is added again with the same date they get 0 and 1 again,
      // find their keys taken and count as already there.
      const int copy = copies[std::string(reader.record_bytes())]++;
      if (auto error = add_record(record, reader.record_bytes(), date, id, copy, changes)) {
        return error;
      }
      added_records += changes;
    }
    // The loop stops on a fault as well as at the end. Rows already inserted are undone when
    // add_to returns the error without a commit.
    if (step == DatStep::kFault) return reader.error();
    sqlite3_stmt* update = update_file_.get();
    sqlite3_bind_int64(update, 1, records);
    sqlite3_bind_int64(update, 2, added_records);
    sqlite3_bind_int64(update, 3, id);
    if (auto error = connection_.run(update, changes)) return error;
    line = "pav-export: " + connection_.name() + ": " + std::to_string(added_records) + " of " +
           std::to_string(records) + " records of " + display + " new; " +
           std::to_string(records - added_records) + " already there";
    return std::nullopt;
  }

 private:
  std::optional<ExportError> add_record(const CallRecord& record, std::string_view bytes,
                                        const IsoDate& file_date, std::int64_t file, int copy,
                                        int& changes) {
    // One statement serves every record, and bindings outlast a reset, so each parameter is set
    // anew, null included; a skipped one would keep the previous record's value.
    sqlite3_stmt* insert = insert_attempt_.get();
    const int month = record.start.month, day = record.start.day;
    const std::optional<IsoDate> date = record_date(month, day, file_date);
    const std::string date_text = date ? iso_text(*date) : std::string();
    if (date) {
      sqlite3_bind_text(insert, 1, date_text.c_str(), -1, SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(insert, 1);
    }
    std::string address;
    append_address(address, record.zone, record.net, record.node);
    sqlite3_bind_text(insert, 2, address.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 3, record.zone);
    sqlite3_bind_int(insert, 4, record.net);
    sqlite3_bind_int(insert, 5, record.node);
    sqlite3_bind_text(insert, 6, month_names[month], -1, SQLITE_STATIC);
    sqlite3_bind_int(insert, 7, day);
    sqlite3_bind_int(insert, 8, record.result);
    sqlite3_bind_int(insert, 9, record.count);
    std::int64_t seconds = 0;
    if (row_seconds(record, seconds)) {
      sqlite3_bind_int64(insert, 10, seconds);
    } else {
      sqlite3_bind_null(insert, 10);
    }
    sqlite3_bind_int64(insert, 11, file);
    // For a file of 2027-01-05, a December 30 record is kept under 2026, and one whose date is
    // unknown under 2027. A file of 2026-12-31 also puts that December record under 2026, so both
    // lead to the same key.
    sqlite3_bind_int(insert, 12, date ? date->year : file_date.year);
    sqlite3_bind_int(insert, 13, copy);
    // The raw bytes are part of the key and also what HistoryReader decodes the record from;
    // address, seconds and the like are not read back.
    sqlite3_bind_blob(insert, 14, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return connection_.run(insert, changes);
  }

  Connection& connection_;
  Statement insert_file_, update_file_, insert_attempt_;
};

// "2027-01-05 21:00:00", or nothing for a date no calendar has.
std::optional<std::string> date_time_text(int year, const Stamp& stamp) {
  const IsoDate date{year, stamp.month, stamp.day};
  if (!parse_iso_date(iso_text(date)) || stamp.month >= 12) return std::nullopt;
  char clock[16];
  std::snprintf(clock, sizeof clock, " %02u:%02u:%02u", static_cast<unsigned>(stamp.hour % 100u),
                static_cast<unsigned>(stamp.minute % 100u),
                static_cast<unsigned>(stamp.second % 100u));
  return iso_text(date) + clock;
}

// The date and time of "2027-01-05 21:00:00".
std::optional<DatedStamp> dated_stamp_of(const char* text) {
  if (text == nullptr) return std::nullopt;
  const std::string_view all(text);
  if (all.size() != 19) return std::nullopt;
  const std::optional<IsoDate> date = parse_iso_date(all.substr(0, 10));
  if (!date) return std::nullopt;
  const auto two = [&](std::size_t at) { return (all[at] - '0') * 10 + (all[at + 1] - '0'); };
  return DatedStamp{*date, two(11) * 3600 + two(14) * 60 + two(17)};
}

void bind_optional_text(sqlite3_stmt* statement, int index, const std::optional<std::string>& text) {
  if (text) {
    sqlite3_bind_text(statement, index, text->c_str(), -1, SQLITE_TRANSIENT);
  } else {
    sqlite3_bind_null(statement, index);
  }
}

// What the history knows of a log from its earlier reads.
struct KnownLog {
  std::int64_t id = 0;
  LogMark mark;
  std::optional<DatedStamp> last_line;
  std::string last_line_text;
  std::optional<ScanState> state;
  int open_year = 0;
};

// The statements of one call that adds logs.
class LogAdder {
 public:
  explicit LogAdder(Connection& connection) : connection_(connection) {}

  std::optional<ExportError> prepare() {
    const std::pair<const char*, Statement*> statements[] = {
        {"SELECT id, device, inode, read_to, checksum, last_line, state, open_year FROM logs "
         "WHERE name = ?",
         &find_log_},
        {"SELECT id, device, inode, read_to, checksum, last_line, state, open_year FROM logs "
         "WHERE device = ? AND inode = ? AND name != ? AND state IS NOT NULL "
         "ORDER BY id DESC LIMIT 1",
         &find_moved_},
        {"UPDATE log_attempts SET open = 0 WHERE log = ? AND open = 1", &settle_open_},
        {"INSERT INTO logs (name) VALUES (?)", &insert_log_},
        {"UPDATE logs SET device = ?, inode = ?, read_to = ?, checksum = ?, last_line = ?, "
         "state = ?, open_year = ? WHERE id = ?",
         &update_log_},
        {"INSERT INTO reads (log, first_line, last_line, added, attempts, new, out_of_order, "
         "from_byte, to_byte) VALUES (?, ?, ?, ?, 0, 0, 0, ?, ?)",
         &insert_read_},
        {"UPDATE reads SET attempts = ?, new = ?, out_of_order = ? WHERE id = ?", &update_read_},
        {"DELETE FROM log_attempts WHERE log = ? AND open = 1", &remove_open_},
        {"INSERT OR IGNORE INTO log_attempts (date, time, address, zone, net, node, year, month, "
         "day, clock, result, seconds, ordinal, out_of_order, read, log, open) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         &insert_attempt_},
    };
    for (const auto& [sql, statement] : statements) {
      if (auto error = connection_.prepare(sql, *statement)) return error;
    }
    return std::nullopt;
  }

  // Reads the log on from where its last read ended (from its start when it
  // was rotated, cut or replaced; whole when compressed or a stream) and adds
  // its attempts; lines gets what to tell.
  std::optional<ExportError> add_log(FileSystem& files, const std::string& name, std::time_t now,
                                     const std::string& added, std::vector<std::string>& lines) {
    std::optional<FileStatus> status = files.status(name.c_str());
    if (!status) {
      // Let the open say why the name cannot be read.
      Opened<InputFile> opened = files.open_for_reading(name.c_str());
      if (opened.file == nullptr) {
        IoError error = opened.error.value_or(IoError{IoOperation::kOpen, name, ENOENT});
        error.name = name;
        return ExportError{std::move(error), {}};
      }
      status = FileStatus{};
    }
    KnownLog known;
    sqlite3_bind_text(find_log_.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
    if (auto error = find_log(find_log_.get(), known)) return error;
    LogReadPlan plan;
    const auto plan_after = [&](const KnownLog& log) {
      const std::optional<LogMark> before =
          log.state ? std::optional<LogMark>(log.mark) : std::nullopt;
      return plan_log_read(files, name, *status, before, plan);
    };
    // A log rotated under another name (binkley.log now binkley.log.1) is
    // the file an earlier read knew by its old name: it goes on from there,
    // under that name's row.
    const bool same_file = known.id != 0 && known.mark.device == status->device &&
                           known.mark.inode == status->inode;
    if (status->regular && !same_file && name != "-") {
      KnownLog moved;
      sqlite3_stmt* find = find_moved_.get();
      sqlite3_bind_int64(find, 1, static_cast<std::int64_t>(status->device));
      sqlite3_bind_int64(find, 2, static_cast<std::int64_t>(status->inode));
      sqlite3_bind_text(find, 3, name.c_str(), -1, SQLITE_TRANSIENT);
      if (auto error = find_log(find, moved)) return error;
      if (moved.id != 0) {
        if (auto error = plan_after(moved)) return error;
        if (plan.goes_on) known = moved;
      }
    }
    if (!plan.goes_on) {
      if (auto error = plan_after(known)) return error;
    }
    const ScanState resume = plan.goes_on && known.state ? *known.state : ScanState{};
    LogContents contents;
    if (auto error = read_log(files, name, plan, resume, contents)) return error;
    const bool read_more = plan.whole || plan.end > plan.begin;

    // The years: from the log's order, its last line on or before its
    // modification time (the run's clock for standard input), and not
    // before the last read's end when this read goes on from it.
    const bool resumed = plan.goes_on && resume.in_attempt && !contents.attempts.empty();
    const std::time_t modified =
        name == "-" || status->modified == 0 ? now : static_cast<std::time_t>(status->modified);
    const YearAnchor anchor{local_date(modified),
                            plan.goes_on ? known.last_line : std::nullopt};
    const DatedRead dated = date_read(contents, resumed, known.open_year, anchor);
    const std::vector<int>& years = dated.years;
    const std::vector<bool>& out_of_order = dated.out_of_order;
    const std::size_t out_of_order_count = dated.out_of_order_count;
    std::optional<std::string> first_line, last_line;
    if (contents.saw_tagged_line) {
      first_line = date_time_text(dated.first_year, contents.period.first);
      last_line = date_time_text(dated.last_year, contents.period.last);
    }

    // The log's row, the read's row, then the attempts.
    if (known.id == 0) {
      sqlite3_bind_text(insert_log_.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
      int changes = 0;
      if (auto error = connection_.run(insert_log_.get(), changes)) return error;
      known.id = sqlite3_last_insert_rowid(connection_.get());
    }
    sqlite3_stmt* read = insert_read_.get();
    sqlite3_bind_int64(read, 1, known.id);
    bind_optional_text(read, 2, first_line);
    bind_optional_text(read, 3, last_line);
    sqlite3_bind_text(read, 4, added.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(read, 5, plan.begin);
    sqlite3_bind_int64(read, 6, plan.end);
    int changes = 0;
    if (auto error = connection_.run(read, changes)) return error;
    const std::int64_t read_id = sqlite3_last_insert_rowid(connection_.get());
    // The attempt left open by the last read comes again, whole; a log read
    // from its start leaves the one of the file read before as it was.
    int reopened = 0;
    if (plan.goes_on && read_more) {
      sqlite3_bind_int64(remove_open_.get(), 1, known.id);
      if (auto error = connection_.run(remove_open_.get(), reopened)) return error;
    } else if (!plan.goes_on) {
      sqlite3_bind_int64(settle_open_.get(), 1, known.id);
      if (auto error = connection_.run(settle_open_.get(), changes)) return error;
    }
    const std::vector<AttemptKey> keys = attempt_keys(contents.attempts, years);
    const bool last_open = contents.end_state.in_attempt && read_more && !plan.whole;
    std::int64_t added_attempts = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const bool open = last_open && i + 1 == keys.size();
      if (auto error = add_attempt(contents.attempts[i], keys[i], out_of_order[i], read_id,
                                   known.id, open, changes)) {
        return error;
      }
      added_attempts += changes;
    }
    const std::int64_t seen = static_cast<std::int64_t>(keys.size());
    std::int64_t fresh = added_attempts - reopened;
    if (fresh < 0) fresh = 0;
    sqlite3_stmt* update = update_read_.get();
    sqlite3_bind_int64(update, 1, seen);
    sqlite3_bind_int64(update, 2, fresh);
    sqlite3_bind_int64(update, 3, static_cast<std::int64_t>(out_of_order_count));
    sqlite3_bind_int64(update, 4, read_id);
    if (auto error = connection_.run(update, changes)) return error;

    // What the next read goes on from.
    sqlite3_stmt* log = update_log_.get();
    sqlite3_bind_int64(log, 1, static_cast<std::int64_t>(plan.mark.device));
    sqlite3_bind_int64(log, 2, static_cast<std::int64_t>(plan.mark.inode));
    sqlite3_bind_int64(log, 3, plan.mark.offset);
    sqlite3_bind_int64(log, 4, static_cast<std::int64_t>(plan.mark.checksum));
    std::optional<std::string> end_line = last_line;
    if (!end_line && plan.goes_on && !known.last_line_text.empty()) end_line = known.last_line_text;
    bind_optional_text(log, 5, end_line);
    bind_optional_text(log, 6, plan.whole ? std::nullopt
                                          : std::optional<std::string>(
                                                scan_state_text(contents.end_state)));
    const int open_year = last_open ? years.back() : (plan.goes_on && !read_more ? known.open_year : 0);
    sqlite3_bind_int(log, 7, open_year);
    sqlite3_bind_int64(log, 8, known.id);
    if (auto error = connection_.run(log, changes)) return error;

    const std::string display = input_display_name(name.c_str());
    lines.push_back("pav-export: " + connection_.name() + ": " + std::to_string(fresh) + " of " +
                    std::to_string(seen) + " attempts of " + display + " new; " +
                    std::to_string(seen - fresh) + " already there");
    if (out_of_order_count != 0) {
      lines.push_back("pav-export: " + display + ": " + std::to_string(out_of_order_count) +
                      " attempts dated out of the log's order");
    }
    return std::nullopt;
  }

 private:
  // The row the bound statement finds, if any.
  std::optional<ExportError> find_log(sqlite3_stmt* find, KnownLog& known) {
    const int code = sqlite3_step(find);
    if (code == SQLITE_ROW) {
      known.id = sqlite3_column_int64(find, 0);
      known.mark.device = static_cast<std::uint64_t>(sqlite3_column_int64(find, 1));
      known.mark.inode = static_cast<std::uint64_t>(sqlite3_column_int64(find, 2));
      known.mark.offset = sqlite3_column_int64(find, 3);
      known.mark.checksum = static_cast<std::uint64_t>(sqlite3_column_int64(find, 4));
      const char* last = reinterpret_cast<const char*>(sqlite3_column_text(find, 5));
      known.last_line = dated_stamp_of(last);
      known.last_line_text = last ? last : "";
      const char* state = reinterpret_cast<const char*>(sqlite3_column_text(find, 6));
      if (state != nullptr) known.state = scan_state_of(state);
      known.open_year = sqlite3_column_int(find, 7);
    }
    sqlite3_reset(find);
    if (code != SQLITE_ROW && code != SQLITE_DONE) {
      return sqlite_fault(connection_.get(), connection_.name(), code);
    }
    return std::nullopt;
  }

  std::optional<ExportError> add_attempt(const LogAttempt& attempt, const AttemptKey& key,
                                         bool out_of_order, std::int64_t read, std::int64_t log,
                                         bool open, int& changes) {
    sqlite3_stmt* insert = insert_attempt_.get();
    const std::optional<std::string> start = date_time_text(key.year, attempt.opened);
    bind_optional_text(insert, 1, start ? std::optional<std::string>(start->substr(0, 10))
                                        : std::nullopt);
    bind_optional_text(insert, 2, start ? std::optional<std::string>(start->substr(11))
                                        : std::nullopt);
    std::string address;
    append_address(address, key.zone, key.net, key.node);
    sqlite3_bind_text(insert, 3, address.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 4, key.zone);
    sqlite3_bind_int(insert, 5, key.net);
    sqlite3_bind_int(insert, 6, key.node);
    sqlite3_bind_int(insert, 7, key.year);
    sqlite3_bind_int(insert, 8, key.month);
    sqlite3_bind_int(insert, 9, key.day);
    sqlite3_bind_int(insert, 10, key.clock);
    sqlite3_bind_int(insert, 11, key.result);
    sqlite3_bind_int(insert, 12, key.seconds);
    sqlite3_bind_int64(insert, 13, key.ordinal);
    sqlite3_bind_int(insert, 14, out_of_order ? 1 : 0);
    sqlite3_bind_int64(insert, 15, read);
    sqlite3_bind_int64(insert, 16, log);
    sqlite3_bind_int(insert, 17, open ? 1 : 0);
    return connection_.run(insert, changes);
  }

  Connection& connection_;
  Statement find_log_, find_moved_, settle_open_, insert_log_, update_log_, insert_read_,
      update_read_, remove_open_, insert_attempt_;
};

// An existing file that is not an SQLite database is no history to add to.
std::optional<ExportError> check_target(FileSystem& files, const std::string& database) {
  const std::optional<FileStatus> status = files.status(database.c_str());
  if (!status) return std::nullopt;
  if (!status->regular) return fault(database, "not a regular file");
  // An empty file passes, since SQLite treats it as a new database and check_schema then gives it
  // the tables.
  if (status->size != 0 && !begins_as_sqlite(files, database)) {
    return fault(database, "not a pav history database (not an SQLite database)");
  }
  return std::nullopt;
}

// Eight hex digits that tell this run's new history from another's.
std::string own_suffix() {
  std::random_device random;
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(random()));
  return text;
}

// Removes the new history of this run's own name and its journal, when there.
void remove_own(FileSystem& files, const std::string& own) {
  files.remove(own.c_str());
  files.remove((own + "-journal").c_str());
}

}  // namespace

bool history_supported() { return true; }

namespace {

std::optional<ExportError> add_to(FileSystem& files, const std::string& database,
                                  const std::string& path, std::time_t now, const std::optional<IsoDate>& date,
                                  const std::vector<std::string>& inputs,
                                  const std::vector<std::string>& logs,
                                  std::vector<std::string>& lines) {
  Connection connection(database, path);
  if (auto error = connection.open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) return error;
  if (sqlite3_db_readonly(connection.get(), "main") == 1) {
    return fault(database, "the database is read-only");
  }
  // The rollback journal (SQLite's default, kept as the history has it)
  // with every step synced, the journal's removal at the commit too: a
  // commit that returned is kept through a power cut, and a cut before it
  // leaves the history as it was.
  if (auto error = connection.execute("PRAGMA synchronous = EXTRA")) return error;
  // The write lock is taken at once: the whole call is one transaction,
  // rolled back when the connection closes without its commit.
  if (auto error = connection.execute("BEGIN IMMEDIATE")) return error;
  if (auto error = connection.check_pages()) return error;
  if (auto error = connection.check_schema(true)) return error;
  Adder adder(connection);
  if (auto error = adder.prepare()) return error;
  const std::string added = local_time_text(now);
  std::vector<std::string> added_lines;
  for (const std::string& input : inputs) {
    std::string line;
    const FileDate dated = date_of_file(files, input, date, now);
    if (auto error = adder.add_file(files, input, dated.date, added, line)) return error;
    added_lines.push_back(line + " (" + dated_text(dated) + ")");
  }
  LogAdder log_adder(connection);
  if (!logs.empty()) {
    if (auto error = log_adder.prepare()) return error;
  }
  for (const std::string& log : logs) {
    if (auto error = log_adder.add_log(files, log, now, added, added_lines)) return error;
  }
  if (auto error = connection.execute("COMMIT")) {
    // A lock let go after the commit failed (ENOLCK on NFS): the commit
    // removed the journal, so the records are in.
    if (sqlite3_extended_errcode(connection.get()) != SQLITE_IOERR_UNLOCK) return error;
    added_lines.push_back("pav-export: " + database +
                          ": warning: the records are in, but the lock on the history could "
                          "not be let go after the commit (" +
                          sqlite3_errmsg(connection.get()) + ")");
  }
  lines = std::move(added_lines);
  return std::nullopt;
}

}  // namespace

std::optional<ExportError> add_to_history(FileSystem& files, const std::string& database,
                                          std::time_t now, const std::optional<IsoDate>& date,
                                          const std::vector<std::string>& inputs,
                                          const std::vector<std::string>& logs,
                                          std::vector<std::string>& lines) {
  if (auto error = check_target(files, database)) return error;
  if (files.status(database.c_str())) {
    return add_to(files, database, database, now, date, inputs, logs, lines);
  }
  // A missing history is made whole under a name of this run's own beside
  // it, then given its name only when nothing has taken that name: a failed
  // first add removes only the file it made (and its journal), never the
  // history another run made meanwhile, nor a symbolic link or its target.
  const std::string own = database + ".new-" + own_suffix();
  std::optional<ExportError> error = add_to(files, database, own, now, date, inputs, logs, lines);
  IoResult linked;
  if (!error) linked = files.link_new(own.c_str(), database.c_str());
  remove_own(files, own);
  if (error) return error;
  if (!linked) return std::nullopt;
  if (linked->operation == IoOperation::kSyncFolder) {
    lines.push_back("pav-export: " + database + ": warning: the history is made, but its " +
                    "folder's sync failed (" + std::strerror(linked->error_number) + ")");
    return std::nullopt;
  }
  lines.clear();
  if (linked->error_number != EEXIST) {
    return ExportError{IoError{IoOperation::kWrite, database, linked->error_number}, {}};
  }
  // Another run made the history meanwhile: this add goes to it as to any.
  if (!files.status(database.c_str())) {
    return fault(database, "a symbolic link to no file: no history is made through it");
  }
  return add_to(files, database, database, now, date, inputs, logs, lines);
}

namespace {

// The days of the reads of logs, and the attempts in the span dated out of
// their log's order.
std::optional<ExportError> read_log_reads(Connection& connection, const std::optional<IsoDate>& from,
                                          const std::optional<IsoDate>& to,
                                          std::vector<std::pair<IsoDate, IsoDate>>& log_reads_,
                                          std::int64_t& out_of_order_) {
  const std::string& name_ = connection.name();
  Statement reads;
  if (auto error = connection.prepare(
          "SELECT substr(first_line, 1, 10), substr(last_line, 1, 10) FROM reads "
          "WHERE first_line IS NOT NULL AND last_line IS NOT NULL ORDER BY id",
          reads)) {
    return error;
  }
  int code = SQLITE_ROW;
  while ((code = sqlite3_step(reads.get())) == SQLITE_ROW) {
    const auto date = [&](int column) {
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(reads.get(), column));
      return parse_iso_date(text ? text : "");
    };
    const std::optional<IsoDate> first = date(0), last = date(1);
    if (first && last) log_reads_.emplace_back(*first, *last);
  }
  if (code != SQLITE_DONE) return sqlite_fault(connection.get(), name_, code);
  Statement count;
  if (auto error = connection.prepare(
          "SELECT count(*) FROM log_attempts WHERE out_of_order = 1 "
          "AND (?1 IS NULL OR date >= ?1) AND (?2 IS NULL OR date <= ?2)",
          count)) {
    return error;
  }
  const std::string from_text = from ? iso_text(*from) : "", to_text = to ? iso_text(*to) : "";
  if (from) sqlite3_bind_text(count.get(), 1, from_text.c_str(), -1, SQLITE_TRANSIENT);
  if (to) sqlite3_bind_text(count.get(), 2, to_text.c_str(), -1, SQLITE_TRANSIENT);
  code = sqlite3_step(count.get());
  if (code != SQLITE_ROW) return sqlite_fault(connection.get(), name_, code);
  out_of_order_ = sqlite3_column_int64(count.get(), 0);
  return std::nullopt;
}

}  // namespace

struct HistoryReader::Query {
  explicit Query(const std::string& name) : connection(name) {}
  // Members are destroyed in reverse order, so rows is finalized before its connection closes.
  Connection connection;
  Statement rows;
};

HistoryReader::HistoryReader() = default;
// Defined here, where Query is complete, because unique_ptr cannot delete an incomplete type.
HistoryReader::~HistoryReader() = default;

std::optional<ExportError> HistoryReader::open(const std::string& name,
                                               const std::optional<IsoDate>& from,
                                               const std::optional<IsoDate>& to) {
  name_ = name;
  note_.clear();
  query_ = std::make_unique<Query>(name);
  // One read transaction: the rows of one moment, whatever another process adds.
  const auto begin = [this](int flags) -> std::optional<ExportError> {
    Connection& connection = query_->connection;
    if (auto error = connection.open(flags)) return error;
    if (auto error = connection.execute("BEGIN")) return error;
    return connection.check_schema(false);
  };
  if (auto error = begin(SQLITE_OPEN_READONLY)) {
    // An add killed mid-transaction left its journal hot, which SQLite
    // rolls back only on a connection that may write: the read opens the
    // history to write, and its first read of a page rolls the add back.
    if (sqlite3_extended_errcode(query_->connection.get()) != SQLITE_READONLY_ROLLBACK) {
      return error;
    }
    query_ = std::make_unique<Query>(name);
    const std::string journal = name + "-journal";
    if (auto reopened = begin(SQLITE_OPEN_READWRITE);
        reopened || sqlite3_db_readonly(query_->connection.get(), "main") == 1) {
      return fault(name, "an add that did not end left its journal " + journal +
                             ", which only a run that may write the history can roll back");
    }
    note_ = "pav-export: " + name + ": an add that did not end was rolled back (its journal " +
            journal + ")";
  }
  Connection& connection = query_->connection;
  std::int64_t log_attempts = 0;
  if (connection.version() >= 2) {
    if (auto error = connection.number("SELECT EXISTS (SELECT 1 FROM log_attempts)", log_attempts)) {
      return error;
    }
  }
  holds_log_attempts_ = log_attempts != 0;
  if (connection.version() >= 2) {
    if (auto error = read_log_reads(connection, from, to, log_reads_, out_of_order_)) return error;
  }
  // The records of pav.dat files, then in the same order of dates the
  // attempts of logs, each by its read, node, outcome and time.
  constexpr char kRecords[] =
      "SELECT attempts.date IS NULL AS undated, attempts.date AS date, 0 AS kind, "
      "attempts.file AS source, attempts.zone AS zone, attempts.net AS net, "
      "attempts.node AS node, attempts.result AS result, attempts.record AS record, "
      "NULL AS time, files.name AS name, attempts.month AS month, attempts.day AS day, "
      "NULL AS clock, NULL AS seconds, attempts.count AS count FROM attempts "
      "JOIN files ON files.id = attempts.file "
      "WHERE (?1 IS NULL OR attempts.date >= ?1) AND (?2 IS NULL OR attempts.date <= ?2) ";
  constexpr char kLogAttempts[] =
      "UNION ALL SELECT l.date IS NULL, l.date, 1, l.read, l.zone, l.net, l.node, l.result, "
      "NULL, l.time, logs.name, l.month, l.day, l.clock, l.seconds, NULL FROM log_attempts l "
      "JOIN logs ON logs.id = l.log "
      "WHERE (?1 IS NULL OR l.date >= ?1) AND (?2 IS NULL OR l.date <= ?2) ";
  constexpr char kOrder[] =
      "ORDER BY undated, date, kind, source, zone, net, node, result, record, time, clock";
  const std::string sql = std::string(kRecords) + (holds_log_attempts_ ? kLogAttempts : "") + kOrder;
  if (auto error = connection.prepare(sql.c_str(), query_->rows)) return error;
  const std::string from_text = from ? iso_text(*from) : "", to_text = to ? iso_text(*to) : "";
  if (from) sqlite3_bind_text(query_->rows.get(), 1, from_text.c_str(), -1, SQLITE_TRANSIENT);
  if (to) sqlite3_bind_text(query_->rows.get(), 2, to_text.c_str(), -1, SQLITE_TRANSIENT);
  return std::nullopt;
}


DatStep HistoryReader::next(HistoryRow& row) {
  sqlite3_stmt* rows = query_->rows.get();
  const int code = sqlite3_step(rows);
  if (code == SQLITE_DONE) return DatStep::kEnd;
  if (code != SQLITE_ROW) {
    error_ = sqlite_fault(query_->connection.get(), name_, code);
    return DatStep::kFault;
  }
  row.start.reset();
  if (sqlite3_column_int(rows, 2) == 1) {
    // An attempt of a log: a record of one attempt, as pav's table would
    // hold it with its count, for Connect the connect time as its clock.
    const int month = sqlite3_column_int(rows, 11), day = sqlite3_column_int(rows, 12);
    const std::int64_t clock = sqlite3_column_int64(rows, 13);
    const std::int64_t seconds = sqlite3_column_int64(rows, 14);
    const int result = sqlite3_column_int(rows, 7);
    if (month < 0 || month > 12 || day < 0 || day > 255 || clock < 0 || clock >= 65536 * 3600 ||
        result < 0 || result >= kResultTypeCount || seconds < 0 || seconds > 2 * 86400) {
      error_ = fault(name_, "the database is damaged (an attempt of a log is out of range)");
      return DatStep::kFault;
    }
    CallRecord& record = row.record;
    record.zone = static_cast<std::int16_t>(sqlite3_column_int(rows, 4));
    record.net = static_cast<std::int16_t>(sqlite3_column_int(rows, 5));
    record.node = static_cast<std::int16_t>(sqlite3_column_int(rows, 6));
    record.start = Stamp{static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day),
                         static_cast<std::uint16_t>(clock / 3600),
                         static_cast<std::uint16_t>(clock / 60 % 60),
                         static_cast<std::uint16_t>(clock % 60)};
    const std::int64_t end = (clock + seconds) % 86400;
    record.end = Stamp{record.start.month, record.start.day, static_cast<std::uint16_t>(end / 3600),
                       static_cast<std::uint16_t>(end / 60 % 60),
                       static_cast<std::uint16_t>(end % 60)};
    record.duration = static_cast<std::int32_t>(seconds);
    record.count = 1;
    record.result = static_cast<ResultType>(result);
    const char* time = reinterpret_cast<const char*>(sqlite3_column_text(rows, 9));
    row.start = time ? time : "";
  } else {
    const void* blob = sqlite3_column_blob(rows, 8);
    if (sqlite3_column_bytes(rows, 8) != kCallRecordSize || blob == nullptr) {
      error_ = fault(name_, "the database is damaged (a record is not 30 bytes)");
      return DatStep::kFault;
    }
    std::uint8_t bytes[kCallRecordSize];
    std::memcpy(bytes, blob, kCallRecordSize);
    row.record = decode_call_record(bytes);
    if (const std::string bad = record_fault(row.record); !bad.empty()) {
      error_ = fault(name_, "the database is damaged (a record's " + bad + ")");
      return DatStep::kFault;
    }
    // The row's columns were written from its record: a byte of either
    // changed since shows as their disagreement.
    const CallRecord& record = row.record;
    const char* month = reinterpret_cast<const char*>(sqlite3_column_text(rows, 11));
    if (sqlite3_column_int(rows, 4) != record.zone || sqlite3_column_int(rows, 5) != record.net ||
        sqlite3_column_int(rows, 6) != record.node ||
        sqlite3_column_int(rows, 7) != static_cast<int>(record.result) ||
        month == nullptr || record.start.month >= kMonthNameCount ||
        std::strcmp(month, month_names[record.start.month]) != 0 ||
        sqlite3_column_int(rows, 12) != record.start.day ||
        sqlite3_column_int64(rows, 15) != record.count) {
      error_ = fault(name_, "the database is damaged (a record's bytes disagree with its row)");
      return DatStep::kFault;
    }
  }
  row.date.reset();
  if (sqlite3_column_type(rows, 1) != SQLITE_NULL) {
    const char* date = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
    row.date = parse_iso_date(date ? date : "");
    if (!row.date) {
      error_ = fault(name_, "the database is damaged (a record's date is no date)");
      return DatStep::kFault;
    }
  }
  const char* file = reinterpret_cast<const char*>(sqlite3_column_text(rows, 10));
  row.file = file ? file : "";
  return DatStep::kRecord;
}
