# The start every test of the history shares, sourced once $export names
# the pav-export under test: a work folder of its own, removed at the end and
# made the current one; fail, which says why and ends the test; and a skip
# (status 77) where sqlite3 is missing or pav-export was built without
# SQLite, which under CI fails instead.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*"; exit 1; }
command -v sqlite3 >/dev/null || {
  [[ ${CI:-} == true ]] && fail "no sqlite3 on CI"
  echo "SKIPPED: $(basename "$0") needs sqlite3 (Debian package sqlite3)"; exit 77; }
if "$export" --into=probe.db 2>&1 | grep -q 'built without SQLite'; then
  echo "SKIPPED: this pav-export was built without SQLite"; exit 77
fi
rm -f probe.db
