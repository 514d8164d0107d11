#!/usr/bin/env bash
# pav-export --into=HISTORY --log=LOG, run as cron runs it on small made
# logs: the attempts the history takes are those pav finds on the same log;
# a log across New Year gets its years from its own order and its time; a
# log that grows over three nights is read on from where each read ended,
# each night once; a log rotated (LOG to LOG.1, then gzip'd) and a copy add
# nothing read before; a clock set back is told; a quiet night is no
# failure; a history of the version before is upgraded in place and one of
# a later version refused; the history's log attempts are read back with
# their dates and times of day, and the page tells quiet days from days
# without a log. Every file time is set by touch -d.
# Usage: history_log_test.sh BIN_DIR SOURCE_DIR
set -euo pipefail
bin=$(realpath "$1")
export=$bin/pav-export pav=$bin/pav
source "$(dirname "$0")/history_work.sh"
q() { sqlite3 "$@"; }

# The night of a date: N outbound attempts from 22:00 on, to three nodes,
# their outcomes in turn (a Connect among them), and a line of another
# program between them.
night() {  # date, attempts
  python3 -I - "$1" "$2" <<'PY'
import datetime, sys
day = datetime.datetime.fromisoformat(sys.argv[1]) + datetime.timedelta(hours=22)
nodes = ["1:250/10", "2:280/7", "1:105/42"]
outcomes = ["BUSY", "No Answer", "CONNECT 14400", "No Carrier"]
def line(mark, when, text):
    print("%s %s BINK %s" % (mark, when.strftime("%d %b %H:%M:%S"), text))
for i in range(int(sys.argv[2])):
    when = day + datetime.timedelta(minutes=7 * i)
    node, outcome = nodes[i % 3], outcomes[i % 4]
    line("#", when, "Processing node %s -- Some BBS" % node)
    line("#", when + datetime.timedelta(seconds=20), outcome)
    if outcome.startswith("CONNECT"):
        line(":", when + datetime.timedelta(seconds=25), "Session With %s Time: 00:0%d:10" % (node, i % 10))
    print("  %s SQSH Squashing outbound mail" % (when + datetime.timedelta(seconds=30)).strftime("%d %b %H:%M:%S"))
    line("*", when + datetime.timedelta(seconds=40 + i), "End of connection attempt")
PY
}
begin_line() { echo "+ $1 BINK begin, version 2.60"; }
# The attempts per node and outcome that pav finds in the log: its pav.dat
# through pav-export, one "address|result|attempts" line each.
pav_counts() {
  rm -rf pavrun && mkdir pavrun
  (cd pavrun && "$pav" -l "$1" >/dev/null) || fail "pav failed on $1"
  [[ -f pavrun/pav.dat ]] || return 0
  "$export" pavrun/pav.dat | tail -n +2 | tr -d '\r' |
    awk -F, '{ n[$1 "|" $8] += $9 } END { for (k in n) print k "|" n[k] }' | sort
}
history_counts() {  # database [where]
  q "$1" "SELECT address, result, count(*) FROM log_attempts ${2:+WHERE $2} GROUP BY address, result" | sort
}
add() {  # the arguments of --into, with the line it tells kept in add.err
  "$export" --into="$@" 2>add.err || fail "pav-export --into=$*: status $?: $(cat add.err)"
}

# Across New Year: the years from the log's order and its time.
{ begin_line "30 Dec 21:00:00"; night 2026-12-30 5; night 2026-12-31 20; night 2027-01-01 4; } >newyear.log
touch -d '2027-01-02 06:00' newyear.log
add newyear.db --log=newyear.log
[[ $(cat add.err) == "pav-export: newyear.db: 29 of 29 attempts of newyear.log new; 0 already there" ]] ||
  fail "the add of the log across New Year says: $(cat add.err)"
[[ $(q newyear.db "SELECT group_concat(n, ' ') FROM (SELECT date || '=' || count(*) AS n FROM log_attempts GROUP BY date ORDER BY date)") == \
   "2026-12-30=5 2026-12-31=18 2027-01-01=6" ]] ||
  fail "the dates across New Year: $(q newyear.db 'SELECT date, count(*) FROM log_attempts GROUP BY date')"
[[ $(history_counts newyear.db) == "$(pav_counts "$work/newyear.log")" ]] ||
  fail "the history's attempts are not pav's: $(history_counts newyear.db) against $(pav_counts "$work/newyear.log")"
[[ $(q newyear.db "SELECT first_line, last_line, attempts, new, out_of_order FROM reads") == \
   "2026-12-30 21:00:00|2027-01-01 22:21:43|29|29|0" ]] ||
  fail "the read of the log across New Year: $(q newyear.db 'SELECT * FROM reads')"
# The same log with a file time a year on: another year.
cp newyear.log later.log
touch -d '2028-01-02 06:00' later.log
add newyear.db --log=later.log
grep -q ': 29 of 29 attempts of later.log new;' add.err || fail "a year on: $(cat add.err)"

# Not rotated: the same log grows over three nights; each night's add reads
# on from where the last one ended. A read that ends in an attempt (its
# last lines not yet written) takes it again whole the next time, and a
# last piece without its line feed waits for it.
{ begin_line "05 Mar 21:00:00"; night 2027-03-05 4; } >binkley.log
touch -d '2027-03-06 06:00' binkley.log
add grow.db --log=binkley.log
night 2027-03-06 5 >night2.log
head -n -1 night2.log >>binkley.log
touch -d '2027-03-06 23:00' binkley.log
add grow.db --log=binkley.log
grep -q ': 5 of 5 attempts of binkley.log new;' add.err || fail "the second night: $(cat add.err)"
{ echo "  06 Mar 22:28:30 BINK Hanging up"; tail -1 night2.log; } >>binkley.log
printf '# 07 Mar 08:00:00 BINK Processing node 1:250/10 -- Som' >>binkley.log
touch -d '2027-03-07 06:00' binkley.log
add grow.db --log=binkley.log
grep -q ': 0 of 1 attempts of binkley.log new; 1 already there' add.err ||
  fail "the attempt that went on: $(cat add.err)"
printf 'e BBS\n' >>binkley.log
night 2027-03-07 3 >>binkley.log
touch -d '2027-03-08 06:00' binkley.log
add grow.db --log=binkley.log
grep -q ': 4 of 4 attempts of binkley.log new;' add.err || fail "the third night: $(cat add.err)"
[[ $(q grow.db "SELECT group_concat(n, ' ') FROM (SELECT date || '=' || count(*) AS n FROM log_attempts GROUP BY date ORDER BY date)") == \
   "2027-03-05=4 2027-03-06=5 2027-03-07=4" ]] ||
  fail "the nights of the growing log: $(q grow.db 'SELECT date, count(*) FROM log_attempts GROUP BY date')"
[[ $(q grow.db "SELECT group_concat(from_byte < to_byte, '') FROM reads") == 1111 &&
   $(q grow.db "SELECT count(*) FROM reads r JOIN reads s ON s.id = r.id + 1 WHERE s.from_byte != r.to_byte") == 0 ]] ||
  fail "the reads do not follow each other: $(q grow.db 'SELECT from_byte, to_byte FROM reads')"
[[ $(history_counts grow.db) == "$(pav_counts "$work/binkley.log")" ]] ||
  fail "the grown log's attempts are not pav's: $(history_counts grow.db) against $(pav_counts "$work/binkley.log")"
# A night without anything new: a read, no attempt, status 0.
add grow.db --log=binkley.log
grep -q ': 0 of 0 attempts of binkley.log new;' add.err || fail "a night without new lines: $(cat add.err)"

# Rotated: a night read while its last attempt was still open, that
# attempt's last lines written after the read, then LOG went to LOG.1 and a
# new LOG began. LOG.1, the file read before under the old name, goes on
# from where that read ended and takes the attempt whole; gzip'd, read whole,
# it adds nothing.
night 2027-03-08 2 >night8.log
head -n -1 night8.log >>binkley.log
touch -d '2027-03-08 23:00' binkley.log
add grow.db --log=binkley.log
grep -q ': 2 of 2 attempts of binkley.log new;' add.err || fail "the night before the rotation: $(cat add.err)"
{ echo "  08 Mar 22:07:30 BINK Hanging up"; tail -1 night8.log; } >>binkley.log
mv binkley.log binkley.log.1
touch -d '2027-03-09 00:30' binkley.log.1
{ begin_line "09 Mar 21:00:00"; night 2027-03-09 3; } >binkley.log
touch -d '2027-03-10 06:00' binkley.log
add grow.db --log=binkley.log.1 --log=binkley.log
[[ $(sed -n 1p add.err) == *": 0 of 1 attempts of binkley.log.1 new; 1 already there" &&
   $(sed -n 2p add.err) == *": 3 of 3 attempts of binkley.log new; 0 already there" ]] ||
  fail "the rotated log: $(cat add.err)"
gzip -k binkley.log.1
touch -d '2027-03-09 00:30' binkley.log.1.gz
add grow.db --log=binkley.log.1.gz
grep -q ': 0 of 15 attempts of binkley.log.1.gz new; 15 already there$' add.err || fail "the gzip'd LOG.1: $(cat add.err)"
# A copy read again adds nothing either.
cp binkley.log copy.log
touch -d '2027-03-10 06:00' copy.log
add grow.db --log=copy.log
grep -q ': 0 of 3 attempts of copy.log new;' add.err || fail "the copy: $(cat add.err)"
[[ $(q grow.db "SELECT count(*) FROM log_attempts") == 18 ]] || fail "the history holds $(q grow.db 'SELECT count(*) FROM log_attempts')"
cat binkley.log.1 binkley.log >whole.log
[[ $(history_counts grow.db) == "$(pav_counts "$work/whole.log")" ]] ||
  fail "the rotated logs' attempts are not pav's: $(history_counts grow.db) against $(pav_counts "$work/whole.log")"

# A clock set back: one stray line months off and a stretch set back are
# told, the attempts kept with their month and day; --quiet says nothing.
{ begin_line "10 Jun 21:00:00"; night 2027-06-10 3; night 2027-02-03 1; night 2027-06-11 2
  night 2027-03-01 2; night 2027-06-12 3; } >clock.log
touch -d '2027-06-13 06:00' clock.log
add clock.db --log=clock.log
[[ $(sed -n 2p add.err) == "pav-export: clock.log: 3 attempts dated out of the log's order" ]] ||
  fail "the clock set back: $(cat add.err)"
[[ $(q clock.db "SELECT group_concat(date, ' ') FROM (SELECT date FROM log_attempts WHERE out_of_order = 1 ORDER BY date)") == \
   "2027-02-03 2027-03-01 2027-03-01" ]] || fail "the attempts out of order: $(q clock.db 'SELECT date FROM log_attempts WHERE out_of_order')"
cp clock.log clock2.log
touch -d '2027-06-13 06:00' clock2.log
"$export" --quiet --into=clock.db --log=clock2.log >quiet.out 2>&1 || fail "--quiet failed"
[[ ! -s quiet.out ]] || fail "--quiet printed: $(cat quiet.out)"

# A quiet night: a log without an attempt is a read with none, status 0.
begin_line "11 Jun 21:00:00" >quiet.log
touch -d '2027-06-12 06:00' quiet.log
add clock.db --log=quiet.log
[[ $(q clock.db "SELECT first_line, attempts FROM reads WHERE log = (SELECT id FROM logs WHERE name = 'quiet.log')") == "2027-06-11 21:00:00|0" ]] ||
  fail "the quiet night: $(q clock.db 'SELECT * FROM reads')"

# Standard input has no file time: the years come from the run's clock.
{ begin_line "05 Mar 21:00:00"; night 2027-03-05 2; } | "$export" --into=stdin.db --log=- 2>/dev/null ||
  fail "the log on standard input"
expected=$(python3 -I -c '
import datetime
today = datetime.date.today()
print(today.year if (3, 5) <= (today.month, today.day + 1) else today.year - 1)')
[[ $(q stdin.db "SELECT DISTINCT substr(date, 1, 4) FROM log_attempts") == "$expected" ]] ||
  fail "standard input dated $(q stdin.db 'SELECT DISTINCT date FROM log_attempts'), not in $expected"

# Versions: a history of the version before (its files and records only)
# is upgraded in place by its first add; a later version is refused.
{ begin_line "05 Mar 21:00:00"; night 2027-03-05 1; } >one.log
(mkdir one && cd one && "$pav" -l ../one.log >/dev/null) || fail "pav failed on one.log"
mv one/pav.dat one.dat
touch -d '2027-03-06 06:00' one.dat
add old.db one.dat
q old.db "DROP TABLE log_attempts; DROP TABLE reads; DROP TABLE logs; PRAGMA user_version = 1"
"$export" old.db >old.csv || fail "the history of the version before is not read"
add old.db --log=newyear.log
[[ $(q old.db "PRAGMA user_version") == 2 && $(q old.db "SELECT count(*) FROM attempts") == 1 &&
   $(q old.db "SELECT count(*) FROM log_attempts") == 29 ]] || fail "the upgrade: $(q old.db '.tables')"
cp old.db newer.db
q newer.db "PRAGMA user_version = 3"
sum=$(sha256sum newer.db)
for args in "--into=newer.db --log=newyear.log" "newer.db"; do
  status=0
  # shellcheck disable=SC2086
  "$export" $args >/dev/null 2>newer.err || status=$?
  [[ $status == 1 && $(cat newer.err) == "pav-export: newer.db: a history of schema version 3, which this pav-export does not know" ]] ||
    fail "$args: status $status: $(cat newer.err)"
done
[[ $(sha256sum newer.db) == "$sum" ]] || fail "the refused history changed"
# A log that cannot be read: one line, status 1, nothing added.
status=0
"$export" --quiet --into=old.db --log=missing.log 2>missing.err || status=$?
[[ $status == 1 && $(cat missing.err) == "pav-export: cannot open missing.log: No such file or directory" ]] ||
  fail "a missing log: status $status: $(cat missing.err)"

# Read back: the log's attempts as rows with their date and time of day
# beside the records of pav.dat files, the time in the column start.
"$export" old.db >old.csv
[[ $(head -1 old.csv) == $'address,zone,net,node,month,day,outcome,result,count,seconds,time,date,file,system,location,listed,start\r' ]] ||
  fail "the CSV header: $(head -1 old.csv)"
# The header, the log's 29 attempts, the record of pav.dat and the 62 days
# between them (Jan 2 to Mar 4) without a log.
(($(wc -l <old.csv) == 93)) || fail "the CSV has $(wc -l <old.csv) lines"
[[ $(grep -c ',no log,,0,' old.csv) == 62 ]] || fail "the CSV's days without a log: $(grep -c ',no log,,0,' old.csv)"
grep -q '^1:250/10,1,250,10,Dec,30,Busy,2,1,20,00:00:20,2026-12-30,newyear.log,,,,22:00:00'$'\r''$' old.csv ||
  fail "no row of the log's first attempt: $(grep newyear old.csv | head -2)"
grep -q ',one.dat,,,,'$'\r''$' old.csv || fail "the record of pav.dat is gone: $(grep one.dat old.csv)"
"$export" --format=jsonl --from=2027-01-01 --to=2027-01-01 old.db >day.jsonl
python3 -I - day.jsonl <<'PY'
import json, sys
rows = [json.loads(line) for line in open(sys.argv[1])]
assert len(rows) == 6 and {r["date"] for r in rows} == {"2027-01-01"}, rows
assert sorted(r["start"] for r in rows) == ["00:06:00", "00:13:00", "22:00:00", "22:07:00", "22:14:00", "22:21:00"], rows
PY
"$export" -o old.html old.db
grep -q '<span id="attempts">30 attempts</span>' old.html || fail "the page: $(grep -o '<span id="attempts">[^<]*' old.html)"
# A history of logs tells the quiet days (a read covered them) from the
# days without a log, and the page counts the attempts dated out of order.
{ begin_line "01 Mar 21:00:00"; night 2027-03-01 2; echo "+ 03 Mar 08:00:00 BINK end, version 2.60"; } >march1.log
{ begin_line "06 Mar 21:00:00"; night 2027-03-06 1; } >march6.log
touch -d '2027-03-07 06:00' march1.log march6.log
add days.db --log=march1.log --log=march6.log
"$export" -o days.html days.db
grep -q '<span id="empty-days">4 days without attempts</span> (<span id="quiet-days">2 quiet</span>, <span id="no-log-days">2 without a log</span>)' days.html ||
  fail "the page's days: $(grep -o '<span id="empty-days">.\{0,160\}' days.html)"
# In CSV and JSON a day without attempts between the rows' dates is a row
# of its own: quiet, or no log.
"$export" days.db | tr -d '\r' | awk -F, '$9 == 0 { print $12 "=" $7 }' | tr '\n' ' ' >days.txt
[[ $(cat days.txt) == "2027-03-02=quiet 2027-03-03=quiet 2027-03-04=no log 2027-03-05=no log " ]] ||
  fail "the CSV's days without attempts: $(cat days.txt)"
"$export" --format=json days.db | python3 -I -c '
import json, sys
rows = json.load(sys.stdin)
days = [(r["date"], r["outcome"], r["address"], r["count"]) for r in rows if r["count"] == 0]
assert days == [("2027-03-02", "quiet", None, 0), ("2027-03-03", "quiet", None, 0),
                ("2027-03-04", "no log", None, 0), ("2027-03-05", "no log", None, 0)], days
assert len(rows) == 7 and rows[-1]["date"] == "2027-03-06", rows' || fail "the JSON's days without attempts"
"$export" -o clock.html clock.db
grep -q '<span id="out-of-order">3 attempts dated out of the log'"'"'s order</span>' clock.html ||
  fail "the page's attempts out of order: $(grep -o 'id="out-of-order">[^<]*' clock.html)"
echo "the history of logs: pav's attempts, each once, over New Year, growing, rotated, set back"
