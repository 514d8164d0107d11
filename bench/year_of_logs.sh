#!/usr/bin/env bash
# A year and a month of nightly logs, Dec 1, 2025 to Jan 3, 2027 (two New
# Years, quiet days, a nine-day outage without a line), read into a history
# by the README's cron line, night after night, in two ways: one log that
# grows and is never rotated, and a log rotated every night, its old days
# kept gzip'd. Each history must hold every attempt once, with the date pav
# gives it: the attempts per day, node and outcome are compared with pav run
# on each day's lines. Then the gzip'd archive and a copy of the log are
# added again, which must add nothing.
# Usage: bench/year_of_logs.sh FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
folder=$1
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
pav=$root/build/release/pav export=$root/build/release/pav-export
rm -rf "$folder"
mkdir -p "$folder/days"
cd "$folder"

# One file of lines a day, days/YYYY-MM-DD.log; an outage day has none.
python3 -I - <<'PY'
import datetime, random
random.seed(7)
months = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()
nodes = ["1:250/10", "2:280/7", "1:105/42", "3:633/2", "1:218/700"]
day = datetime.date(2025, 12, 1)
outage = {datetime.date(2026, 8, 10) + datetime.timedelta(days=n) for n in range(9)}
while day <= datetime.date(2027, 1, 3):
    stamp = lambda s: "%02d %s %02d:%02d:%02d" % (day.day, months[day.month - 1], s // 3600, s // 60 % 60, s % 60)
    lines = []
    if day not in outage:
        lines.append("+ %s BINK begin, version 2.60" % stamp(1))
        quiet = random.random() < 0.08
        starts = sorted(random.sample(range(600, 86000, 60), 0 if quiet else random.randint(1, 9)))
        for start in starts:
            node = random.choice(nodes)
            lines.append("# %s BINK Processing node %s -- Somewhere" % (stamp(start), node))
            outcome = random.choice(["BUSY", "NO ANSWER", "CONNECT 14400/ARQ/V32", "No Carrier"])
            lines.append("# %s BINK %s" % (stamp(start + 20), outcome))
            if outcome.startswith("CONNECT"):
                lines.append(": %s BINK Session With %s Time: 00:0%d:10" % (stamp(start + 25), node, random.randint(1, 9)))
            lines.append("* %s BINK End of connection attempt" % stamp(start + 40))
    with open("days/%s.log" % day.isoformat(), "w") as f:
        f.write("".join(line + "\n" for line in lines))
    day += datetime.timedelta(days=1)
PY

# pav's attempts per date, node and outcome, from each day's own lines.
expected() {
  local file day
  for file in days/*.log; do
    day=$(basename "$file" .log)
    [[ -s $file ]] || continue
    (mkdir -p "pav/$day" && cd "pav/$day" && "$pav" -l "../../$file" >/dev/null)
    [[ -f pav/$day/pav.dat ]] || continue
    "$export" "pav/$day/pav.dat" | tail -n +2 | tr -d '\r' |
      awk -F, -v day="$day" '{n[day " " $1 " " $8] += $9} END {for (k in n) print k, n[k]}'
  done | sort
}
held() {
  sqlite3 -separator ' ' "$1" "SELECT date, address, result, count(*) FROM log_attempts
                               GROUP BY date, address, result ORDER BY 1, 2, 3" | sort
}
expected >expected.txt
echo "pav finds $(awk '{s += $4} END {print s}' expected.txt) attempts over $(ls days | wc -l) days"

# The log that grows: each night the day's lines, the file's time set, the cron line.
for file in days/*.log; do
  day=$(basename "$file" .log)
  cat "$file" >>grown.log
  touch -d "$day 23:59:59" grown.log
  "$export" --quiet --into=grown.db --log=grown.log || { echo "FAIL: the night of $day"; exit 1; }
done
held grown.db >grown.txt
cmp -s expected.txt grown.txt || { echo "FAIL: the grown log's history differs:"; diff expected.txt grown.txt | head; exit 1; }
echo "the log that grows: every attempt once, $(sqlite3 grown.db 'SELECT count(*) FROM reads') reads"

# The log rotated each night: yesterday's lines go to .1, older ones gzip'd.
n=0
for file in days/*.log; do
  day=$(basename "$file" .log)
  n=$((n + 1))
  if [[ -f rotated.log.1 ]]; then  # gzip'd as a rotation does, keeping its time
    gzip -c rotated.log.1 >"archive-$n.log.gz"
    touch -r rotated.log.1 "archive-$n.log.gz"
  fi
  [[ ! -f rotated.log ]] || mv rotated.log rotated.log.1
  cp "$file" rotated.log
  touch -d "$day 23:59:59" rotated.log
  "$export" --quiet --into=rotated.db --log=rotated.log || { echo "FAIL: the night of $day"; exit 1; }
done
held rotated.db >rotated.txt
cmp -s expected.txt rotated.txt || { echo "FAIL: the rotated log's history differs:"; diff expected.txt rotated.txt | head; exit 1; }
echo "the log rotated each night: every attempt once"

# The archive and a copy again: nothing new.
before=$(sqlite3 rotated.db 'SELECT count(*) FROM log_attempts')
logs=()
for gz in archive-*.log.gz; do logs+=("--log=$gz"); done
cp grown.log copy.log
touch -d '2027-01-03 23:59:59' copy.log
for added in "${logs[*]}" --log=copy.log; do
  # shellcheck disable=SC2086
  "$export" --quiet --into=rotated.db $added
  after=$(sqlite3 rotated.db 'SELECT count(*) FROM log_attempts')
  [[ $before == "$after" ]] || { echo "FAIL: ${added:0:40}... added $((after - before)) attempts"; exit 1; }
done
echo "the gzip'd archive (${#logs[@]} logs) and a copy of the whole log: nothing new of $before attempts"
