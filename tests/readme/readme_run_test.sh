#!/usr/bin/env bash
# Runs the README's run command, read from the README itself, in a fresh copy
# of the repository, and checks that it leaves pav.dat and PAV.DLY behind: the
# README cannot drift from what works.
# Usage: readme_run_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The run command is the first indented line of the README that runs pav -l.
command=$(grep -m1 -E '^    .*pav -l ' "$source_dir/README.md" | sed 's/^    //') ||
  fail "the README shows no command that runs pav -l"
echo "README's run command: $command"

# The files a clone would have: tracked and new ones, without build output.
copy=$work/repo
mkdir "$copy"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 -I{} sh -c 'test -e "{}" && echo "{}"' | tar -cf - -T -) | tar -xf - -C "$copy"
else
  tar -C "$source_dir" --exclude=./build -cf - . | tar -xf - -C "$copy"
fi
[[ ! -e $copy/build ]] || fail "the copy is not fresh: it has a build folder"

(cd "$copy" && bash -c "$command") >"$work/run.log" 2>&1 || {
  tail -40 "$work/run.log"; fail "the README's run command failed"; }
for name in pav.dat PAV.DLY; do
  found=$(find "$copy" -path "$copy/build" -prune -o -name "$name" -print)
  [[ -n $found ]] || fail "the run left no $name"
  echo "found $found"
done
grep -q "There were 11 outbound calls" "$work/run.log" || fail "no period summary in the run"
