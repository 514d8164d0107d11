#!/usr/bin/env bash
# The benchmark's log generator: the same seed gives the same bytes, each
# other seed another log (seeds 6 and 7 too), and its sessions are ones a
# real day could hold: minutes and seconds below 60, and no day with more
# than 24 hours of connect time.
# Usage: make_log_test.sh MAKE_LOG
set -euo pipefail
make_log=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$make_log" 2 7 "$work/a.log"
"$make_log" 2 7 "$work/b.log"
"$make_log" 2 6 "$work/c.log"
"$make_log" 2 8 "$work/d.log"
cmp -s "$work/a.log" "$work/b.log" || fail "seed 7 gave two different logs"
for other in c d; do
  ! cmp -s "$work/a.log" "$work/$other.log" || fail "seed 7 and log $other are the same"
done
(($(stat -c %s "$work/a.log") >= 2000000)) || fail "the log is shorter than 2 MB"

# Per day: the sessions' summed "Time:", and any time that is not a clock.
awk '/ BINK Session With .* Time: / {
       n = split($NF, t, ":")
       if (n != 3 || t[2] >= 60 || t[3] >= 60) { print "not a clock: " $0; bad = 1 }
       day[$2 " " $3] += t[1] * 3600 + t[2] * 60 + t[3]; sessions++
     }
     END {
       for (d in day) if (day[d] > 86400) { print d ": " day[d] " s of connect time"; bad = 1 }
       if (sessions < 100) { print sessions " sessions"; bad = 1 }
       exit bad
     }' "$work/a.log" || fail "sessions no real day could hold"
echo "same bytes for a seed, other bytes for seeds 6 and 8; sessions fit their days"
