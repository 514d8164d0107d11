#!/usr/bin/env bash
# A build with every compression library switched off (the no-compression
# preset) refuses a log in each compressed format, named and on standard
# input, rather than reading its bytes as text: the open error line with
# ENOTSUP on standard output, the pipe that reads it on standard error,
# status 3, and the earlier files untouched. A plain log is read as ever, and
# --help says which formats are refused. The same build has no SQLite:
# pav-export's history options are a usage error and a history given as an
# input is refused by name, with nothing written.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
cmake --preset no-compression >/dev/null
cmake --build --preset no-compression >/dev/null
pav=$root/build/no-compression/pav
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cp "$root/examples/sample.log" sample.log
# The banner: the lines in front of the error line of a log that is missing.
"$pav" -l missing.log >missing.out || true
head -n 5 missing.out >banner
"$pav" -l sample.log >/dev/null || fail "a plain log is not read"

"$pav" --help >help.out || fail "--help"
grep -qx 'Compressed logs read: none' help.out || fail "--help names formats read"
grep -qx 'Compressed logs refused (status 3), this build has no library for them: gzip, xz, zstd' \
  help.out || fail "--help names the refused formats"

# name:tool that makes it:the pipe that reads it
for entry in "gzip:gzip -c -n:gzip -dc" "xz:xz -c:xz -dc" "zstd:zstd -c -q:zstd -dc" \
             "zstd:pzstd -q -c -p 1:zstd -dc"; do
  IFS=: read -r format compress decompress <<<"$entry"
  $compress <sample.log >log.compressed
  for way in named standard-input; do
    printf 'earlier\n' >pav.dat
    printf 'earlier\n' >PAV.DLY
    if [[ $way == named ]]; then
      name=log.compressed
      status=0
      "$pav" -l log.compressed >out 2>err || status=$?
      try="$decompress log.compressed | pav -l -"
    else
      name=-
      status=0
      "$pav" -l - <log.compressed >out 2>err || status=$?
      try="$decompress | pav -l -"
    fi
    what="$compress, $way"
    { cat banner; printf 'Error %d opening %s: %s\n\n' 95 "$name" "Operation not supported"; } >expected
    cmp -s out expected || { fail "$what: standard output"; diff expected out | head -5 || true; }
    printf 'pav: %s is %s-compressed, which this pav was built without; try: %s\n' \
      "$name" "$format" "$try" >expected.err
    cmp -s err expected.err || { fail "$what: standard error"; diff expected.err err | head -5 || true; }
    ((status == 3)) || fail "$what: status $status"
    for file in pav.dat PAV.DLY; do
      [[ $(cat "$file") == earlier ]] || fail "$what: $file was touched"
    done
  done
done
# pav-export without SQLite: the history options are a usage error (status
# 2), a history as input is refused (status 1), and neither writes a file;
# the page's --date is no history option.
export=$root/build/no-compression/pav-export
rm -f pav.dat PAV.DLY
"$pav" -l sample.log >/dev/null
no_history='pav-export: this pav-export was built without SQLite: it keeps and reads no histories'
for options in "--into=history.db" "--date=2027-01-01 --into=history.db" "--from=2027-01-01" "--to=2027-01-01"; do
  status=0
  # shellcheck disable=SC2086
  "$export" $options -o out.csv pav.dat >out 2>err || status=$?
  ((status == 2)) || fail "pav-export $options: status $status"
  [[ $(head -n 1 err) == "$no_history" ]] || { fail "pav-export $options: standard error"; head -n 2 err; }
  [[ ! -e history.db && ! -e out.csv ]] || fail "pav-export $options wrote a file"
done
# The page's --date needs no SQLite.
status=0
"$export" --date=2027-01-01 -o out.html pav.dat >out 2>err || status=$?
((status == 0)) && grep -q '<title>Outbound call attempts, Mar 5 to Mar 6, 2026</title>' out.html ||
  { fail "pav-export --date of a page: status $status"; cat err; }
rm -f out.html
printf 'SQLite format 3\0' >history.db
head -c 84 /dev/zero >>history.db
status=0
"$export" -o out.csv history.db >out 2>err || status=$?
((status == 1)) || fail "pav-export of a history: status $status"
grep -qx 'pav-export: history.db: a history, which this pav-export (built without SQLite) cannot read' err ||
  { fail "pav-export of a history: standard error"; cat err; }
[[ ! -e out.csv ]] || fail "pav-export of a history wrote a file"

((failures == 0)) || exit 1
echo "the build without compression libraries refuses every compressed format, and pav-export without SQLite every history"
