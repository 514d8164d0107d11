#!/usr/bin/env bash
# The zsh and fish completion files parse in their shells (zsh -n, fish -n).
# Exits 77, skipped, when neither shell is installed.
# Usage: shells_parse_test.sh COMPLETION_DIR
set -uo pipefail
dir=$1
status=0 checked=0
if command -v zsh >/dev/null; then
  for file in "$dir/_pav" "$dir/_pav-export"; do
    zsh -n "$file" || { echo "FAIL: zsh -n $file"; status=1; }
    head -1 "$file" | grep -q '^#compdef ' || { echo "FAIL: $file lacks its #compdef line"; status=1; }
  done
  checked=1
else
  echo "zsh is not installed: its completion is not checked"
fi
if command -v fish >/dev/null; then
  for file in "$dir/pav.fish" "$dir/pav-export.fish"; do
    fish -n "$file" || { echo "FAIL: fish -n $file"; status=1; }
  done
  checked=1
else
  echo "fish is not installed: its completion is not checked"
fi
((checked)) || exit 77
exit $status
