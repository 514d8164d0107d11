#!/usr/bin/env bash
# The history's own rules, each run as a user meets it: two equal records of
# one file stay two; a record held by the files of two days (Dec 31 in the
# files of Dec 31 and Jan 1) is one record; unknown dates come last; a file
# with a bad record adds nothing, and a first add that fails leaves no
# history; histories read together count a row of both once; an add waits
# for one that holds the history for less than its two seconds, and adds
# started together all succeed.
# Usage: history_rules_test.sh BIN_DIR
set -euo pipefail
bin=$(realpath "$1")
export=$bin/pav-export
source "$(dirname "$0")/history_work.sh"

# FILE MONTH/DAY[/COUNT] ...: a pav.dat of Busy records of node 2:250/1 at
# 09:00 on each day (months from 1), COUNT attempts each (1 if not given;
# 0 is a bad record).
dat() {
  python3 -I - "$@" <<'PY'
import struct, sys
out, days = sys.argv[1], sys.argv[2:]
with open(out, "wb") as f:
    for day in days:
        month, mday, *count = map(int, day.split("/"))
        f.write(struct.pack("<hhhBBHHHBBHHHihh", 2, 250, 1, month - 1, mday, 9, 0, 0,
                            month - 1, mday, 9, 0, 30, 30, count[0] if count else 1, 2))
PY
}
rows() { sqlite3 "$1" 'SELECT count(*) FROM attempts'; }

# Two equal records of one file are two groups of attempts: both kept.
dat twice.dat 6/5 6/5
"$export" --into=twice.db --date=2026-06-05 twice.dat 2>/dev/null || fail "the add of twice.dat"
[[ $(rows twice.db) == 2 ]] || fail "two equal records of one file gave $(rows twice.db) rows"

# Dec 31 read again from the next day's file is the same record: kept once.
mkdir -p 2026-12-31 2027-01-01
dat 2026-12-31/pav.dat 12/31
dat 2027-01-01/pav.dat 12/31 1/1
touch -d '2026-12-31 23:00' 2026-12-31/pav.dat
touch -d '2027-01-01 23:00' 2027-01-01/pav.dat
"$export" --into=turn.db 2026-12-31/pav.dat 2027-01-01/pav.dat 2>/dev/null || fail "the add over New Year"
[[ $(sqlite3 turn.db 'SELECT group_concat(date) FROM (SELECT date FROM attempts ORDER BY date)') == "2026-12-31,2027-01-01" ]] ||
  fail "over New Year the history holds: $(sqlite3 turn.db 'SELECT date FROM attempts')"

# Feb 29 in a file of a year with none before it is an unknown date, read last.
dat leap.dat 2/29 3/1
"$export" --into=leap.db --date=2027-03-01 leap.dat 2>/dev/null || fail "the add of leap.dat"
"$export" leap.db | tail -n +2 | cut -d, -f5,6,12 >leap.rows
[[ $(tr -d '\r' <leap.rows | paste -sd' ') == "Mar,1,2027-03-01 Feb,29," ]] ||
  fail "the unknown date is not last: $(tr -d '\r' <leap.rows | paste -sd' ')"

# A bad record (a count of 0) among good ones: nothing of the call is added,
# and a first add that fails leaves no history behind.
dat bad.dat 6/1 6/2 6/3 6/4/0 6/5
status=0
"$export" --into=twice.db --date=2026-06-05 bad.dat 2>bad.err || status=$?
((status == 1)) || fail "a file with a bad record: status $status: $(cat bad.err)"
[[ $(rows twice.db) == 2 ]] || fail "a file with a bad record added rows: $(rows twice.db)"
status=0
"$export" --into=new.db --date=2026-06-05 bad.dat 2>/dev/null || status=$?
((status == 1)) && [[ ! -e new.db && ! -e new.db-journal ]] ||
  fail "a failed first add: status $status, left $(ls new.db* 2>/dev/null)"

# An add waits for another process that holds the history a second, and
# adds started together on a history all end well, every record added once.
(echo 'BEGIN IMMEDIATE; INSERT INTO files VALUES (9999, "x", "2027-01-01", "", 0, 0);'; sleep 1; echo 'ROLLBACK;') |
  sqlite3 twice.db &
sleep 0.3
"$export" --into=twice.db --date=2026-06-06 leap.dat 2>wait.err || fail "an add did not wait a second: $(cat wait.err)"
wait
# Histories read together: a history given twice, or its copy beside a
# history that holds two rows more (one of them a third of two equal rows),
# count each row once, its equal rows as many as the history that holds the
# most, and say how many repeat.
cp twice.db copy.db
dat more.dat 6/9 6/5 6/5 6/5
"$export" --into=copy.db --date=2026-06-09 more.dat 2>/dev/null
"$export" twice.db >one.csv
"$export" twice.db twice.db >same.csv 2>same.err || fail "a history given twice: $(cat same.err)"
cmp -s one.csv same.csv || fail "a history given twice gives other rows: $(diff one.csv same.csv | head -3)"
[[ $(cat same.err) == "pav-export: twice.db: 4 of 4 records repeat twice.db; counted once" ]] ||
  fail "a history given twice says: $(cat same.err)"
"$export" twice.db copy.db 2>copy.err | tail -n +2 | cut -d, -f5,6,9 | tr -d '\r' | sort | paste -sd' ' >copy.rows
[[ $(cat copy.rows) == "Feb,29,1 Jun,5,1 Jun,5,1 Jun,5,1 Jun,9,1 Mar,1,1" ]] || fail "a history and its copy give: $(cat copy.rows)"
[[ $(cat copy.err) == "pav-export: copy.db: 4 of 6 records repeat twice.db; counted once" ]] ||
  fail "a history and its copy say: $(cat copy.err)"
for day in 1 2 3 4 5 6 7 8; do dat "day$day.dat" "7/$day"; done
for pair in 1 2 3 4 5 6 7 8 9 10; do
  rm -f together.db
  "$export" --into=together.db --date=2026-06-05 twice.dat 2>/dev/null
  for day in 1 2 3 4 5 6 7 8; do
    "$export" --into=together.db --date=2026-07-31 "day$day.dat" 2>"together$day.err" &
  done
  for job in $(jobs -p); do wait "$job" || fail "round $pair: an add started with others failed: $(cat together*.err)"; done
  [[ $(rows together.db) == 10 ]] || fail "round $pair: adds started together left $(rows together.db) rows"
done
echo "the history's rules: equal records, New Year, unknown dates, bad files, waits"
