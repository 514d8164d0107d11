#!/usr/bin/env bash
# The README's recipes for a month of history, read from the README itself
# and run as written: the nightly run in a folder per day, for two days, the
# second without outbound attempts, then the month's page, which must count
# each attempt of the first day once; and the month loaded into SQLite, whose
# query must give the Connect share per node and month that the CSV gives.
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

(cd "$work" && bash -c "$month") 2>"$work/month.err" || fail "the month's page failed"
[[ ! -s $work/month.err ]] || fail "the month's page warned: $(cat "$work/month.err")"
grep -q '<span id="attempts">11 attempts</span>' "$work/december.html" ||
  fail "the month's page does not count the 11 attempts of the sample log once: $(grep -o '<span id="attempts">[^<]*' "$work/december.html")"

# The database: the README's lines that run sqlite3, in order.
command -v sqlite3 >/dev/null || {
  [[ ${CI:-} == true ]] && fail "no sqlite3 on CI"
  echo "SKIPPED: the SQLite recipe needs sqlite3 (Debian package sqlite3)"; exit 77; }
mapfile -t database < <(grep -E '^    (sqlite3|pav-export .*\| *sqlite3)' "$readme" | sed 's/^    //')
((${#database[@]} == 3)) || fail "the README's SQLite recipe is not three lines: ${database[*]}"
for line in "${database[@]:0:2}"; do
  (cd "$work" && bash -c "$line") 2>"$work/database.err" || fail "failed: $line"
  # The table has every column of the CSV: sqlite3 warns of any it drops.
  [[ ! -s $work/database.err ]] || fail "warned: $line: $(head -1 "$work/database.err")"
done
(cd "$work" && bash -c "${database[2]}") >"$work/query.txt" || fail "failed: ${database[2]}"
(cd "$work" && pav-export archive/2026-12-*/pav.dat) >"$work/month.csv"
python3 -I - "$work/month.csv" "$work/query.txt" <<'PY'
import csv, sys
from collections import defaultdict
attempts, connects = defaultdict(int), defaultdict(int)
for row in csv.DictReader(open(sys.argv[1], newline="")):
    key = (row["address"], row["month"])
    attempts[key] += int(row["count"])
    connects[key] += int(row["count"]) if row["result"] == "1" else 0
expected = sorted("%s|%s|%d|%s" % (a, m, n, round(100.0 * connects[a, m] / n, 2))
                  for (a, m), n in attempts.items())
got = sorted(open(sys.argv[2]).read().split())
assert got == expected, (got, expected)
print("SQLite's Connect share per node and month agrees with the CSV: %d rows" % len(got))
PY
