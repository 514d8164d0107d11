#!/usr/bin/env bash
# The tests that date anything (pav-export's, the history's and the
# README's recipes: every test whose name holds Export or History), run
# again with the clock of four days that years and calendars turn on: just
# before New Year, early January, the end of a leap day and just after it.
# The clock is moved by libfaketime (Debian's faketime) as an offset from
# the real one, so that every process of a test reads the same clock and
# time runs on (over midnight, for the days that start just before it).
# Usage: tests/export/on_four_days.sh BUILD_DIR
# Exit status: 0 every test passed on every day, 1 a test failed, 77 no
# faketime (nothing was run).
set -euo pipefail
build=$(realpath "$1")
days=("2026-12-31 23:59:30" "2027-01-03 23:59:30" "2028-02-29 23:59:30" "2028-03-01 00:00:30")
tests='Export|History'

library=$(dpkg -L libfaketime 2>/dev/null | grep -m1 '/libfaketime\.so\.1$' || true)
if [[ -z $library ]]; then
  echo "SKIPPED: the tests of dates on other days need faketime (Debian package faketime)"
  exit 77
fi

status=0
for day in "${days[@]}"; do
  offset=$(($(date -d "$day" +%s) - $(date +%s)))
  ((offset < 0)) || offset=+$offset
  echo "--- $day"
  # The sanitizers' runtime does not come first among the libraries loaded
  # once libfaketime is preloaded, which they accept when told so.
  if ! (cd "$build" &&
        LD_PRELOAD=$library FAKETIME=$offset \
        ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
        ctest -R "$tests" --output-on-failure); then
    echo "FAIL: the tests of dates on $day (clock offset ${offset} s)"
    status=1
  fi
done
exit "$status"
