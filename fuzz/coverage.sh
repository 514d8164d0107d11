#!/usr/bin/env bash
# Runs every input of a corpus through a fuzz target built with source-based
# coverage and prints the lines and branches of pav's own code it reached.
# Usage: fuzz/coverage.sh TARGET CORPUS_DIR...
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
target=$1
shift
cmake --preset fuzz-coverage >/dev/null
cmake --build --preset fuzz-coverage --target "$target" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpora=()
for dir in "$@"; do corpora+=("$(realpath "$dir")"); done
(cd "$work" && LLVM_PROFILE_FILE="$work/run.profraw" \
  "$root/build/fuzz-coverage/fuzz/$target" -runs=0 "${corpora[@]}" >/dev/null 2>&1)
llvm-profdata-14 merge -sparse "$work/run.profraw" -o "$work/run.profdata"
llvm-cov-14 report "$root/build/fuzz-coverage/fuzz/$target" -instr-profile="$work/run.profdata" \
  "$root/app" "$root/log" "$root/calls" "$root/report" "$root/common" "$root/export"
