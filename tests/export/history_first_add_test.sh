#!/usr/bin/env bash
# The first add to a history that is not there yet, as runs meet it: two
# adds started together on a missing history, one of them sometimes given a
# bad file, leave a history only when one said status 0, holding exactly the
# records of the adds that said 0; a failed first add leaves nothing of its
# own (no journal), and a symbolic link to no file is neither removed nor
# given an empty target.
# Usage: history_first_add_test.sh BIN_DIR
set -euo pipefail
bin=$(realpath "$1")
export=$bin/pav-export
source "$(dirname "$0")/history_work.sh"

# FILE NODE COUNT: a pav.dat of one Busy record of node 2:250/NODE on Jun 5
# (a COUNT of 0 is a bad record).
dat() {
  python3 -I - "$@" <<'PY'
import struct, sys
out, node, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(out, "wb") as f:
    f.write(struct.pack("<hhhBBHHHBBHHHihh", 2, 250, node, 5, 5, 9, 0, 0, 5, 5, 9, 0, 30, 30, count, 2))
    if count == 0:
        f.write(struct.pack("<hhhBBHHHBBHHHihh", 2, 250, 9, 5, 5, 9, 0, 0, 5, 5, 9, 0, 30, 30, 1, 2))
PY
}
dat one.dat 1 1
dat two.dat 2 1
dat bad.dat 3 0

# Each pair: a missing history, one.dat and (two.dat or bad.dat) at once.
for pair in $(seq 1 60); do
  rm -f h.db h.db-journal
  second=two.dat
  ((pair % 3 == 0)) && second=bad.dat
  s1=0 s2=0
  "$export" --into=h.db --date=2026-06-05 one.dat 2>one.err & p1=$!
  "$export" --into=h.db --date=2026-06-05 "$second" 2>two.err & p2=$!
  wait $p1 || s1=$?
  wait $p2 || s2=$?
  want=""
  ((s1 == 0)) && want="1"
  ((s2 == 0)) && want="${want:+$want,}2"
  if [[ -z $want ]]; then
    [[ ! -e h.db ]] || fail "pair $pair: no add said 0 ($s1, $s2), yet h.db is there"
  else
    [[ -e h.db ]] || fail "pair $pair: an add said 0 ($s1, $s2), yet no h.db: $(cat one.err two.err)"
    got=$(sqlite3 h.db 'SELECT group_concat(node) FROM (SELECT node FROM attempts ORDER BY node)')
    [[ $got == "$want" ]] || fail "pair $pair ($second; $s1, $s2): h.db holds nodes '$got', not '$want'"
  fi
  ((s1 == 0)) || fail "pair $pair: the add of a good file said $s1: $(cat one.err)"
  [[ $second == bad.dat ]] || ((s2 == 0)) || fail "pair $pair: the add of two.dat said $s2: $(cat two.err)"
  [[ ! -e h.db-journal ]] || fail "pair $pair: a journal was left"
  [[ -z $(ls -A | grep -v '\.dat$\|\.err$\|^h\.db$') ]] || fail "pair $pair: left $(ls -A)"
done

# A failed first add leaves no file and no journal.
status=0
"$export" --into=new.db --date=2026-06-05 bad.dat 2>/dev/null || status=$?
((status == 1)) && [[ ! -e new.db && ! -e new.db-journal ]] ||
  fail "a failed first add: status $status, left $(ls new.db* 2>/dev/null)"

# A symbolic link to no file: a failed add leaves the link and no target.
ln -s target.db link.db
status=0
"$export" --into=link.db --date=2026-06-05 bad.dat 2>link.err || status=$?
((status == 1)) && [[ -L link.db && ! -e target.db ]] ||
  fail "a failed add through a link to no file: status $status, link $(ls -l link.db 2>&1), target $(ls target.db* 2>&1)"
echo "the first add: pairs started together, a failed add, a link to no file"
