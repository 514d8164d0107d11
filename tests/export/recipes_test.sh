#!/usr/bin/env bash
# The README's recipes for a month of history, read from the README itself
# and run as written: the nightly run in a folder per day, for two days, the
# second without outbound attempts, then the month's page, which must count
# each attempt of the first day once and date it by its folder; and the
# month added to a history twice, whose query must give the Connect share
# per node and month (with the year) that the CSV gives; and the cron line
# that reads the log into the history, run twice, silent, holding the
# attempts pav finds once.
# Usage: recipes_test.sh BIN_DIR SOURCE_DIR
set -euo pipefail
bin=$(realpath "$1") source_dir=$(realpath "$2")
readme=$source_dir/README.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# An indented line of the README that holds the text, without its comment.
recipe() {
  grep -m1 -F -- "$1" "$readme" | grep '^    ' | sed 's/^    //; s/   *# [a-z].*$//' ||
    fail "the README shows no line with: $1"
}
nightly=$(recipe 'mkdir -p "$d"')
month=$(recipe 'pav-export -o december.html')
echo "nightly: $nightly"
echo "month:   $month"

# The day's date comes from a date on PATH that tells the day of the test.
mkdir "$work/bin"
cat >"$work/bin/date" <<'SH'
#!/bin/sh
echo "$PAV_TEST_DAY"
SH
chmod +x "$work/bin/date"
export PATH=$work/bin:$bin:$PATH
log=$work/binkley.log
nightly=${nightly//\/var\/log\/binkley.log/$log}

# Day one reads the sample log; day two a log of the same mailer without an
# outbound attempt, after the rotation.
cp "$source_dir/examples/sample.log" "$log"
(cd "$work" && PAV_TEST_DAY=2026-12-01 bash -c "$nightly") >/dev/null ||
  fail "the nightly run of day one failed"
head -2 "$source_dir/examples/sample.log" >"$log"
(cd "$work" && PAV_TEST_DAY=2026-12-02 bash -c "$nightly") >/dev/null ||
  fail "the nightly run of day two failed"
[[ -f $work/archive/2026-12-01/pav.dat && ! -e $work/archive/2026-12-02/pav.dat ]] ||
  fail "the archive holds: $(cd "$work" && find archive -type f | sort | tr '\n' ' ')"

# The nightly folder dates its file, whatever the file's time (today's, as
# pav wrote it now): the sample's attempts of March are of 2026.
(cd "$work" && bash -c "$month") 2>"$work/month.err" || fail "the month's page failed"
[[ ! -s $work/month.err ]] || fail "the month's page warned: $(cat "$work/month.err")"
grep -q '<span id="attempts">11 attempts</span>' "$work/december.html" ||
  fail "the month's page does not count the 11 attempts of the sample log once: $(grep -o '<span id="attempts">[^<]*' "$work/december.html")"
grep -q '<strong id="dates">Mar 5 to Mar 6, 2026</strong>' "$work/december.html" ||
  fail "the month's page is not dated by its nightly folder: $(grep -o '<strong id="dates">[^<]*' "$work/december.html")"

# The database: the README's lines that run sqlite3, in order.
command -v sqlite3 >/dev/null || {
  [[ ${CI:-} == true ]] && fail "no sqlite3 on CI"
  echo "SKIPPED: the SQLite recipe needs sqlite3 (Debian package sqlite3)"; exit 77; }
mapfile -t database < <(grep -E '^    (sqlite3|pav-export --into)' "$readme" | sed 's/^    //')
((${#database[@]} == 2)) || fail "the README's SQLite recipe is not two lines: ${database[*]}"
# Run twice: the second adds nothing.
for _ in 1 2; do
  (cd "$work" && bash -c "${database[0]}") 2>>"$work/into.err" || fail "failed: ${database[0]}"
done
grep -q 'of archive/2026-12-01/pav.dat new; 0 already there (dated 2026-12-01 by its folder)$' "$work/into.err" &&
  grep -q ': 0 of .* already there (dated 2026-12-01 by its folder)$' "$work/into.err" ||
  fail "the adds said: $(cat "$work/into.err")"
(cd "$work" && bash -c "${database[1]}") >"$work/query.txt" || fail "failed: ${database[1]}"
(cd "$work" && pav-export archive/2026-12-*/pav.dat) >"$work/month.csv"
# A record's year is that of the latest date of its month and day on or
# before the day of its nightly folder (2026-12-01), whatever today is.
python3 -I - "$work/month.csv" "$work/query.txt" 2026-12-01 <<'PY'
import csv, sys
from collections import defaultdict
months = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()
year, month, day = map(int, sys.argv[3].split("-"))
def dated(row):
    m, d = months.index(row["month"]) + 1, int(row["day"])
    return "%d-%02d" % (year if (m, d) <= (month, day) else year - 1, m)
attempts, connects = defaultdict(int), defaultdict(int)
for row in csv.DictReader(open(sys.argv[1], newline="")):
    key = (row["address"], dated(row))
    attempts[key] += int(row["count"])
    connects[key] += int(row["count"]) if row["result"] == "1" else 0
expected = sorted("%s|%s|%d|%s" % (a, m, n, round(100.0 * connects[a, m] / n, 2))
                  for (a, m), n in attempts.items())
got = sorted(open(sys.argv[2]).read().split())
assert got == expected, (got, expected)
print("SQLite's Connect share per node and month agrees with the CSV: %d rows" % len(got))
PY

# The cron line that reads the log into a history: run as written (its
# schedule and folder aside) twice, saying nothing; the history holds the
# attempts pav finds in the log, once.
cron=$(recipe 'pav-export --quiet --into=history.db --log=')
cron=${cron#* \* \* \* }
cron=${cron#cd /srv/reports && }
cron=${cron//\/var\/log\/binkley.log/$log}
echo "cron:    $cron"
cp "$source_dir/examples/sample.log" "$log"
touch -d '2026-03-06 06:00' "$log"
for _ in 1 2; do
  (cd "$work" && bash -c "$cron") >"$work/cron.out" 2>&1 || fail "the cron line failed: $(cat "$work/cron.out")"
  [[ ! -s $work/cron.out ]] || fail "the cron line printed: $(cat "$work/cron.out")"
done
(cd "$work" && mkdir -p pavrun && cd pavrun && pav -l "$log" >/dev/null) || fail "pav failed on the sample log"
expected=$(pav-export "$work/pavrun/pav.dat" | tail -n +2 | tr -d '\r' |
  awk -F, '{ n[$1 "|" $8] += $9 } END { for (k in n) print k "|" n[k] }' | sort)
got=$(sqlite3 "$work/history.db" "SELECT address, result, count(*) FROM log_attempts GROUP BY address, result" | sort)
[[ $got == "$expected" ]] || fail "the history read from the log holds $got, pav finds $expected"
[[ $(sqlite3 "$work/history.db" "SELECT min(date), max(date), count(*) FROM log_attempts") == "2026-03-05|2026-03-06|11" ]] ||
  fail "the log's attempts are dated $(sqlite3 "$work/history.db" "SELECT min(date), max(date), count(*) FROM log_attempts")"
