#!/usr/bin/env bash
# A history after a crash, as the next run meets it: a read of a history
# whose add was killed mid-transaction (its journal left hot) rolls the add
# back, says so in one line and gives the rows of before the add.
# An add whose lock cannot be let go after its commit (ENOLCK, as on NFS,
# made by the fault library) says that its records are in, status 0.
# Damage is seen: a byte of a record changed (its row's columns still say
# what it was) fails the read, and an add to a history with a damaged page
# fails as its read does, the history left as it was.
# Usage: history_crash_test.sh BIN_DIR [FAULT_LIBRARY]
set -euo pipefail
bin=$(realpath "$1")
shim=${2:+$(realpath "$2")}
export=$bin/pav-export
source "$(dirname "$0")/history_work.sh"

# FILE N: a pav.dat of N Busy records of nodes 2:250/1..N on Jun 5.
dat() {
  python3 -I - "$@" <<'PY'
import struct, sys
out, n = sys.argv[1], int(sys.argv[2])
with open(out, "wb") as f:
    for node in range(1, n + 1):
        f.write(struct.pack("<hhhBBHHHBBHHHihh", 2, 250, node, 5, 5, 9, 0, 0, 5, 5, 9, 0, 30, 30, 1, 2))
PY
}
dat five.dat 5
"$export" --into=h.db --date=2026-06-05 five.dat 2>/dev/null || fail "the add of five.dat"
"$export" h.db >before.csv 2>/dev/null || fail "the read of h.db"

# An add killed after it wrote pages of the database: its journal is hot.
cp h.db hot.db
python3 -I - hot.db <<'PY'
import os, signal, sqlite3, sys
# The add runs in a child, which kills itself before its commit.
if os.fork():
    os.wait()
    sys.exit(0)
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("PRAGMA cache_size = 1")
db.execute("BEGIN IMMEDIATE")
db.execute("INSERT INTO files VALUES (99, 'x', '2026-06-06', '', 0, 0)")
for n in range(3000):
    db.execute("INSERT INTO attempts (zone, net, node, file, year, copy, record) "
               "VALUES (2, 250, ?, 99, 2026, 0, randomblob(30))", (n,))
os.kill(os.getpid(), signal.SIGKILL)
PY
[[ -s hot.db-journal ]] || fail "the killed add left no journal"
status=0
"$export" hot.db >hot.csv 2>hot.err || status=$?
((status == 0)) || fail "the read after a killed add: status $status: $(cat hot.err)"
cmp -s before.csv hot.csv || fail "the read after a killed add gives other rows: $(diff before.csv hot.csv | head -3)"
[[ $(cat hot.err) == "pav-export: hot.db: an add that did not end was rolled back (its journal hot.db-journal)" ]] ||
  fail "the read after a killed add says: $(cat hot.err)"
[[ ! -e hot.db-journal ]] || fail "the journal is still there"

# A changed byte of a record (node 3 became -253) or eight bytes of a page
# of the attempts changed: the read fails; an add of the records to the
# damaged page fails too, changing nothing.
dat many.dat 5000
"$export" --into=many.db --date=2026-06-05 many.dat 2>/dev/null || fail "the add of many.dat"
cp h.db flipped.db
sqlite3 flipped.db "UPDATE attempts SET record = substr(record, 1, 5) || x'FF' || substr(record, 7) WHERE node = 3"
python3 -I - many.db <<'PY'
import os, sys
with open(sys.argv[1], "r+b") as f:
    f.seek(os.path.getsize(sys.argv[1]) - 4096 + 3000)
    f.write(b"\xff" * 8)
PY
for case in "flipped.db five.dat the database is damaged (a record's bytes disagree with its row)" \
            "many.db many.dat the database is damaged (database disk image is malformed)"; do
  read -r db input said <<<"$case"
  status=0
  "$export" "$db" >/dev/null 2>read.err || status=$?
  [[ $status == 1 && $(cat read.err) == "pav-export: $db: $said" ]] ||
    fail "the read of $db: status $status: $(cat read.err)"
  [[ $db == many.db ]] || continue
  sum=$(sha256sum "$db")
  status=0
  "$export" --into="$db" --date=2026-06-05 "$input" 2>add.err || status=$?
  [[ $status == 1 && $(cat add.err) == "pav-export: $db: the database is damaged ("* ]] ||
    fail "the add to $db: status $status: $(cat add.err)"
  [[ $(sha256sum "$db") == "$sum" ]] || fail "the add to $db changed it"
done

# After the commit every unlock fails with ENOLCK: on a history there and
# on a new one, the records are in, status 0, and a warning says so.
if [[ -n $shim ]]; then
  dat seven.dat 7
  cp h.db there.db
  for case in "there.db 2 of 7 records of seven.dat new; 5 already there" \
              "new.db 7 of 7 records of seven.dat new; 0 already there"; do
    db=${case%% *} said=${case#* }
    status=0
    LD_PRELOAD=$shim PAV_FAULT=unlock:37 ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
      "$export" --into="$db" --date=2026-06-05 seven.dat 2>unlock.err || status=$?
    ((status == 0)) || fail "$db: an unlock that failed after the commit: status $status: $(cat unlock.err)"
    [[ $(sqlite3 "$db" 'SELECT count(*) FROM attempts') == 7 ]] || fail "$db: the records are not in"
    [[ $(cat unlock.err) == "pav-export: $db: $said (dated 2026-06-05 by --date)
pav-export: $db: warning: the records are in, but the lock on the history could not be let go after the commit (disk I/O error)" ]] ||
      fail "$db: an unlock that failed after the commit says: $(cat unlock.err)"
  done
fi
echo "a history after a crash: a killed add rolled back by the next read; a failed unlock after the commit"
