#!/usr/bin/env bash
# The annotations of platform/thread_annotations.h and the locks of
# platform/mutex.h, under clang with the flags every clang build of the
# project gets: the right uses compile, and each planted fault (an unguarded
# read or write, a lock expected and not held, a lock held twice, a wait
# without its lock) fails the build with the analysis's own error.
# Usage: thread_annotations_test.sh SOURCE_DIR FLAG...
set -euo pipefail
source_dir=$1
shift
flags=("$@")
compiler=$(command -v clang++-14 || command -v clang++ || true)
if [[ -z $compiler ]]; then
  echo "SKIPPED: needs clang++ (Debian's clang)"
  exit 77
fi
cases=$source_dir/tests/platform/thread_annotations_cases.cpp
compile() {
  "$compiler" -std=c++20 -fsyntax-only -Wall -Wextra -I"$source_dir" "${flags[@]}" \
    -DTHREAD_CASE="$1" "$cases" 2>&1
}

status=0
if ! output=$(compile 0); then
  echo "FAIL: the right uses do not compile:"
  echo "$output"
  status=1
fi
for planted in 1 2 3 4 5 6 7; do
  if output=$(compile "$planted"); then
    echo "FAIL: planted fault $planted compiles"
    status=1
  elif ! grep -q 'Werror,-Wthread-safety' <<<"$output"; then
    echo "FAIL: planted fault $planted fails, but not by the analysis:"
    echo "$output"
    status=1
  fi
done
((status == 0)) && echo "the right uses compile; 7 planted faults refused"
exit $status
