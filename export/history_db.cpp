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

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "calls/data_file.h"
#include "common/month_names.h"
#include "export/export_row.h"
#include "export/file_dates.h"
#include "export/history.h"
#include "export/text_append.h"
#include "platform/local_time.h"

namespace {

constexpr int kApplicationId = 0x50415648;  // "PAVH"
constexpr int kSchemaVersion = 1;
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
  explicit Connection(std::string name) : name_(std::move(name)) {}

  std::optional<ExportError> open(int flags) {
    sqlite3* handle = nullptr;
    const int code = sqlite3_open_v2(name_.c_str(), &handle, flags, nullptr);
    db_.reset(handle);
    if (code != SQLITE_OK) return sqlite_fault(handle, name_, code);
    sqlite3_busy_timeout(handle, kBusyMilliseconds);
    return std::nullopt;
  }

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
    sqlite3_reset(statement);
    if (code != SQLITE_DONE) return sqlite_fault(db_.get(), name_, code);
    changes = sqlite3_changes(db_.get());
    return std::nullopt;
  }

  // Checks that the history is pav's; an empty database becomes one when may_create.
  std::optional<ExportError> check_schema(bool may_create) {
    std::int64_t application = 0, objects = 0, version = 0;
    if (auto error = number("PRAGMA application_id", application)) return error;
    if (auto error = number("SELECT count(*) FROM sqlite_master", objects)) return error;
    if (application == 0 && objects == 0) {
      if (may_create) return execute(kSchema);
      return fault(name_, "the database is empty: no history was added to it");
    }
    if (application != kApplicationId) return fault(name_, "not a pav history database");
    if (auto error = number("PRAGMA user_version", version)) return error;
    if (version != kSchemaVersion) {
      return fault(name_, "a history of schema version " + std::to_string(version) +
                              ", which this pav-export does not know");
    }
    return std::nullopt;
  }

  sqlite3* get() const { return db_.get(); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  Database db_;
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
    const std::int64_t id = sqlite3_last_insert_rowid(connection_.get());
    std::unordered_map<std::string, int> copies;  // of the records of this file
    std::int64_t records = 0, added_records = 0;
    CallRecord record;
    DatStep step;
    while ((step = reader.next(record)) == DatStep::kRecord) {
      ++records;
      const int copy = copies[std::string(reader.record_bytes())]++;
      if (auto error = add_record(record, reader.record_bytes(), date, id, copy, changes)) {
        return error;
      }
      added_records += changes;
    }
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
    sqlite3_bind_int(insert, 12, date ? date->year : file_date.year);
    sqlite3_bind_int(insert, 13, copy);
    sqlite3_bind_blob(insert, 14, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return connection_.run(insert, changes);
  }

  Connection& connection_;
  Statement insert_file_, update_file_, insert_attempt_;
};

// An existing file that is not an SQLite database is no history to add to.
std::optional<ExportError> check_target(FileSystem& files, const std::string& database) {
  const std::optional<FileStatus> status = files.status(database.c_str());
  if (!status) return std::nullopt;
  if (!status->regular) return fault(database, "not a regular file");
  if (status->size != 0 && !begins_as_sqlite(files, database)) {
    return fault(database, "not a pav history database (not an SQLite database)");
  }
  return std::nullopt;
}

}  // namespace

bool history_supported() { return true; }

namespace {

std::optional<ExportError> add_to(FileSystem& files, const std::string& database,
                                  std::time_t now, const std::optional<IsoDate>& date,
                                  const std::vector<std::string>& inputs,
                                  std::vector<std::string>& lines) {
  Connection connection(database);
  if (auto error = connection.open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) return error;
  if (sqlite3_db_readonly(connection.get(), "main") == 1) {
    return fault(database, "the database is read-only");
  }
  // The write lock is taken at once: the whole call is one transaction,
  // rolled back when the connection closes without its commit.
  if (auto error = connection.execute("BEGIN IMMEDIATE")) return error;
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
  if (auto error = connection.execute("COMMIT")) return error;
  lines = std::move(added_lines);
  return std::nullopt;
}

}  // namespace

std::optional<ExportError> add_to_history(FileSystem& files, const std::string& database,
                                          std::time_t now, const std::optional<IsoDate>& date,
                                          const std::vector<std::string>& inputs,
                                          std::vector<std::string>& lines) {
  if (auto error = check_target(files, database)) return error;
  const bool missing = !files.status(database.c_str());
  std::optional<ExportError> error = add_to(files, database, now, date, inputs, lines);
  // A history made by a call that failed goes again: nothing changed. The
  // call's own error is the one told; a history that cannot be removed
  // stays, empty of records.
  if (error && missing) files.remove(database.c_str());
  return error;
}

struct HistoryReader::Query {
  explicit Query(const std::string& name) : connection(name) {}
  Connection connection;
  Statement rows;
};

HistoryReader::HistoryReader() = default;
HistoryReader::~HistoryReader() = default;

std::optional<ExportError> HistoryReader::open(const std::string& name,
                                               const std::optional<IsoDate>& from,
                                               const std::optional<IsoDate>& to) {
  name_ = name;
  query_ = std::make_unique<Query>(name);
  Connection& connection = query_->connection;
  if (auto error = connection.open(SQLITE_OPEN_READONLY)) return error;
  // One read transaction: the rows of one moment, whatever another process adds.
  if (auto error = connection.execute("BEGIN")) return error;
  if (auto error = connection.check_schema(false)) return error;
  if (auto error = connection.prepare(
          "SELECT attempts.record, attempts.date, files.name FROM attempts "
          "JOIN files ON files.id = attempts.file "
          "WHERE (?1 IS NULL OR attempts.date >= ?1) AND (?2 IS NULL OR attempts.date <= ?2) "
          "ORDER BY attempts.date IS NULL, attempts.date, attempts.file, attempts.zone, "
          "attempts.net, attempts.node, attempts.result, attempts.record",
          query_->rows)) {
    return error;
  }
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
  const void* blob = sqlite3_column_blob(rows, 0);
  if (sqlite3_column_bytes(rows, 0) != kCallRecordSize || blob == nullptr) {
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
  row.date.reset();
  if (sqlite3_column_type(rows, 1) != SQLITE_NULL) {
    const char* date = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
    row.date = parse_iso_date(date ? date : "");
    if (!row.date) {
      error_ = fault(name_, "the database is damaged (a record's date is no date)");
      return DatStep::kFault;
    }
  }
  const char* file = reinterpret_cast<const char*>(sqlite3_column_text(rows, 2));
  row.file = file ? file : "";
  return DatStep::kRecord;
}
