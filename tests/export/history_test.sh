#!/usr/bin/env bash
# pav-export's history database, run as a user runs it: a year of daily
# files added twice gives the same counts; an add killed at random moments
# leaves the database whole with the counts of before or after; the history
# read back in every format and for a span; and each bad database or date
# told in one line naming the file, status 1, the database unchanged.
# Usage: history_test.sh BIN_DIR SOURCE_DIR
set -euo pipefail
bin=$(realpath "$1") source_dir=$(realpath "$2")
export=$bin/pav-export
source "$(dirname "$0")/history_work.sh"
archive() { python3 -I "$source_dir/tests/export/make_daily_archive.py" "$@"; }
count() { sqlite3 "$1" 'SELECT count(*) FROM attempts'; }

# A year of daily files, one day of the week also holding a record of the
# day before: 365 * 8 + 52 records.
archive archive 2027-01-01 365 8
"$export" --into=history.db archive/*/pav.dat 2>add.err || fail "the first add failed: $(cat add.err)"
(($(wc -l <add.err) == 365)) || fail "not one line per file: $(wc -l <add.err)"
[[ $(head -1 add.err) == "pav-export: history.db: 8 of 8 records of archive/2027-01-01/pav.dat new; 0 already there (dated 2027-01-01 by its folder)" ]] ||
  fail "the first line reads: $(head -1 add.err)"
[[ $(count history.db) == 2972 ]] || fail "the year holds $(count history.db) records"
[[ $(sqlite3 history.db 'SELECT min(date), max(date), count(DISTINCT date) FROM attempts') == "2027-01-01|2027-12-31|365" ]] ||
  fail "the dates are $(sqlite3 history.db 'SELECT min(date), max(date), count(DISTINCT date) FROM attempts')"
# Again: nothing new, every record already there.
"$export" --into=history.db archive/*/pav.dat 2>again.err || fail "the second add failed"
[[ $(count history.db) == 2972 ]] || fail "the second add changed the count to $(count history.db)"
grep -q '^pav-export: history.db: 0 of 9 records of archive/2027-01-07/pav.dat new; 9 already there (dated 2027-01-07 by its folder)$' again.err ||
  fail "the second add says: $(sed -n 7p again.err)"
[[ $(grep -c ' 0 of ' again.err) == 365 ]] || fail "some file of the second add had new records"
[[ $(sqlite3 history.db 'SELECT count(*), sum(new) FROM files') == "730|2972" ]] ||
  fail "the files table holds $(sqlite3 history.db 'SELECT count(*), sum(new) FROM files')"

# The year of a record: on or before its file's date, at most a year
# before. Dec 31 in a file of Jan 1 is of the year before; the same bytes
# under a later year are new; Feb 29 of no leap year is an unknown date.
cp history.db years.db
archive next 2027-12-26 7 1  # the seventh day, Jan 1, also holds Dec 31
"$export" --into=years.db next/2028-01-01/pav.dat 2>/dev/null
[[ $(sqlite3 years.db "SELECT group_concat(date) FROM (SELECT date FROM attempts WHERE file = 731 ORDER BY date)") == "2027-12-31,2028-01-01" ]] ||
  fail "the file of Jan 1, 2028 gave: $(sqlite3 years.db 'SELECT date FROM attempts WHERE file = 731')"
"$export" --into=years.db --date=2028-01-05 archive/2027-01-05/pav.dat 2>years.err
grep -q ': 8 of 8 records of archive/2027-01-05/pav.dat new;' years.err || fail "a later year: $(cat years.err)"
archive leap 2028-02-29 1 1
"$export" --into=years.db --date=2029-03-01 leap/2028-02-29/pav.dat 2>/dev/null
[[ $(sqlite3 years.db "SELECT count(*) FROM attempts WHERE date IS NULL AND month = 'Feb' AND day = 29") == 1 ]] ||
  fail "Feb 29 of 2028 in a file of 2029 was dated"

# A file's date, which its line names and the files table keeps: --date,
# else its last folder that is a date, whatever its time, else its time;
# standard input, the day of the run's clock, the one that stamps it added.
mkdir -p sources/2027-03-01 plain
cp archive/2027-03-01/pav.dat sources/2027-03-01/
cp archive/2027-03-01/pav.dat plain/
touch -d '2027-06-15 12:00' sources/2027-03-01/pav.dat plain/pav.dat
"$export" --into=sources.db sources/2027-03-01/pav.dat plain/pav.dat - <plain/pav.dat 2>sources.err
"$export" --into=sources.db --date=2027-04-01 plain/pav.dat 2>>sources.err
today=$(sqlite3 sources.db "SELECT substr(added, 1, 10) FROM files WHERE name = '-'")
[[ $(sed 's/^.* already there (\(dated .*\))$/\1/' sources.err) == "dated 2027-03-01 by its folder
dated 2027-06-15 by its modification time
dated $today by today's date
dated 2027-04-01 by --date" ]] || fail "the files were dated: $(cat sources.err)"
[[ $(sqlite3 sources.db 'SELECT group_concat(date) FROM (SELECT date FROM files ORDER BY id)') == "2027-03-01,2027-06-15,$today,2027-04-01" ]] ||
  fail "the files table holds the dates $(sqlite3 sources.db 'SELECT date FROM files')"
status=0
"$export" --date=2027-01-01 -o sources.html sources.db 2>sources.err || status=$?
((status == 2)) && [[ $(cat sources.err) == "pav-export: --date dates pav.dat files; sources.db is a history" ]] ||
  fail "--date with a history: status $status: $(cat sources.err)"

# Standard input has no file time: its records are dated by the run's own
# clock, the one that stamps the file's line (which the tests of dates move
# to New Year and to a leap day).
for day in 2027-12-31 2028-01-01 2028-02-29 2028-03-01; do archive turns "$day" 1 1; done
cat turns/*/pav.dat | "$export" --into=stdin.db - 2>/dev/null || fail "the add of standard input failed"
sqlite3 -separator ' ' stdin.db "SELECT f.added, a.month, a.day, ifnull(a.date, '-') FROM attempts a JOIN files f ON a.file = f.id" |
  python3 -I -c '
import datetime, sys
months = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()
rows = [line.split() for line in sys.stdin]
assert len(rows) == 4, rows
for added, _, month, day, date in rows:
    today = datetime.date.fromisoformat(added)
    m, d = months.index(month) + 1, int(day)
    year = today.year if (m, d) <= (today.month, today.day) else today.year - 1
    try:
        expected = datetime.date(year, m, d).isoformat()
    except ValueError:
        expected = "-"  # Feb 29 of no leap year
    assert date == expected, (added, month, day, date, expected)' ||
  fail "standard input is not dated by the run's clock"

# An add killed at random moments: the database whole, with the count of
# before or of after.
archive second 2028-01-01 366 40
before=$(count history.db)
start=$(date +%s%N)
cp history.db timed.db
"$export" --into=timed.db second/*/pav.dat 2>/dev/null
took=$((($(date +%s%N) - start) / 1000)) after=$(count timed.db)
for run in 1 2 3 4 5 6; do
  cp history.db killed.db
  "$export" --into=killed.db second/*/pav.dat 2>/dev/null &
  sleep "$(python3 -c "import random; print(random.uniform(0, 0.9 * $took) / 1e6)")"
  kill -9 $! 2>/dev/null || true
  wait $! 2>/dev/null || true
  [[ $(sqlite3 killed.db 'PRAGMA integrity_check') == ok ]] || fail "run $run: the database is damaged"
  n=$(count killed.db)
  [[ $n == "$before" || $n == "$after" ]] || fail "run $run: $n records, neither $before nor $after"
  echo "killed run $run: $n records"
done

# Read back in every format: the rows gain their date before the file; the
# node's columns, empty without a nodelist, come last.
"$export" history.db >history.csv
[[ $(head -1 history.csv) == $'address,zone,net,node,month,day,outcome,result,count,seconds,time,date,file,system,location,listed\r' ]] ||
  fail "the CSV header is $(head -1 history.csv)"
(($(wc -l <history.csv) == 2973)) || fail "the CSV has $(wc -l <history.csv) lines"
grep -q ',2027-01-06,archive/2027-01-07/pav.dat,,,'$'\r''$' history.csv || fail "no record of the day before dated so"
# A nodelist names the nodes of a history as it does those of pav.dat files.
"$export" --nodelist="$source_dir/tests/fixtures/nodelist.359" history.db 2>/dev/null >named.csv
(($(wc -l <named.csv) == 2973)) || fail "the named CSV has $(wc -l <named.csv) lines"
[[ $(tail -n +2 named.csv | tr -d '\r' | awk -F, '$NF == ""' | wc -l) == 0 ]] ||
  fail "a row of a history read with a nodelist is not named: $(tail -n +2 named.csv | awk -F, '$NF == ""' | head -1)"
"$export" --format=json history.db | python3 -I -c '
import json, sys
rows = json.load(sys.stdin)
assert len(rows) == 2972 and list(rows[0])[-5:] == ["date", "file", "system", "location", "listed"], (len(rows), list(rows[0]))
assert rows[0]["date"] == "2027-01-01" and rows[-1]["date"] == "2027-12-31", (rows[0], rows[-1])'
"$export" --format=jsonl --from=2027-03-01 --to=2027-03-31 history.db >march.jsonl
python3 -I - march.jsonl <<'PY'
import json, sys
dates = [json.loads(line)["date"] for line in open(sys.argv[1])]
assert len(dates) == 31 * 8 + 5 and min(dates) == "2027-03-01" and max(dates) == "2027-03-31", (len(dates), min(dates), max(dates))
PY
"$export" --to=2027-01-01 history.db | tail -n +2 | cut -d, -f12 | sort -u | grep -qx 2027-01-01 ||
  fail "--to alone"
"$export" -o year.html history.db
grep -q '<title>Outbound call attempts, Jan 1 to Dec 31, 2027</title>' year.html || fail "the page's title: $(grep -o '<title>[^<]*' year.html)"
grep -q 'id="empty-days">0 days without attempts' year.html || fail "the page counts empty days"
"$export" -o winter.html --from=2027-12-20 years.db
grep -q '<h1>Outbound call attempts, Dec 20, 2027 to Jan 5, 2028</h1>' winter.html ||
  fail "the page over New Year: $(grep -o '<h1>[^<]*' winter.html)"

# Bad databases and dates: one line naming the file and the fault, status
# 1, the database as it was, no journal left.
sqlite3 other.db 'CREATE TABLE notes (text TEXT)'
cp history.db damaged.db
truncate -s 150000 damaged.db
cp history.db locked.db
cp history.db readonly.db
cp archive/2027-01-01/pav.dat some.dat
run_as=()
run_bad() {  # database, expected fault, the command's arguments
  local db=$1 fault=$2
  shift 2
  local status=0
  "${run_as[@]}" "$export" "$@" 2>bad.err >/dev/null || status=$?
  ((status == 1)) || fail "$*: status $status: $(cat bad.err)"
  [[ $(cat bad.err) == "pav-export: $db: $fault" ]] || fail "$*: says: $(cat bad.err)"
}
check_bad() {  # the same, and the database is as it was
  local sum
  sum=$(sha256sum "$1")
  run_bad "$@"
  [[ $(sha256sum "$1") == "$sum" && ! -e $1-journal ]] || fail "${*:3}: changed $1"
}
check_bad other.db "not a pav history database" --into=other.db some.dat
check_bad other.db "not a pav history database" other.db
check_bad some.dat "not a pav history database (not an SQLite database)" --into=some.dat some.dat
check_bad damaged.db "the database is damaged (database disk image is malformed)" --into=damaged.db second/2028-01-0[1-3]/pav.dat
check_bad damaged.db "the database is damaged (database disk image is malformed)" damaged.db
check_bad history.db "--date=2027-02-29 is no date (give YYYY-MM-DD)" --into=history.db --date=2027-02-29 some.dat
# A history made by a call that fails is removed again.
printf 'xy' >short.dat
run_bad short.dat "2 bytes is not a whole number of 30-byte records" --into=new.db some.dat short.dat
[[ ! -e new.db && ! -e new.db-journal ]] || fail "a failed add left the history it made"
check_bad history.db "--from=2027-1-1 is no date (give YYYY-MM-DD)" --from=2027-1-1 history.db
sum=$(sha256sum locked.db)
(echo 'BEGIN IMMEDIATE; INSERT INTO files VALUES (9999, "x", "2027-01-01", "", 0, 0);'; sleep 4; echo 'ROLLBACK;') |
  sqlite3 locked.db &
sleep 0.5
run_bad locked.db "the database is locked: another process is writing it" --into=locked.db some.dat
wait
[[ $(sha256sum locked.db) == "$sum" && $(count locked.db) == 2972 ]] || fail "the locked database changed"
chmod 444 readonly.db
# Root may write any file: the read-only case runs as nobody.
if [[ $(id -u) == 0 ]]; then
  chmod 755 "$work"
  setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null ||
    fail "setpriv cannot run as nobody"
  chmod 644 some.dat
  run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
check_bad readonly.db "the database is read-only" --into=readonly.db some.dat
echo "the history database: added twice, killed, read back, and refused bad input"
