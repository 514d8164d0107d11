#!/usr/bin/env bash
# The README's Layout section names every top-level folder of the tree, and
# only those: a folder added, moved or removed shows here until the map is
# mended. Prints the folders named but missing and those there but unnamed.
# Usage: layout_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"

# The folders the Layout section lists, one "- `name/`:" line each.
named=$(sed -n '/^## Layout$/,/^## /p' README.md |
        sed -nE 's/^- `([^`/]+)\/`:.*/\1/p' | sort -u)

# The tree's top-level folders: those holding a file git tracks or would
# track (a fresh copy has no other), else every folder but the build.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  present=$(git ls-files --cached --others --exclude-standard |
            while IFS= read -r file; do [[ -e $file ]] && echo "$file"; done |
            sed -nE 's|^([^/]+)/.*|\1|p' | sort -u)
else
  present=$(find . -mindepth 1 -maxdepth 1 -type d ! -name build ! -name .git -printf '%f\n' |
            sort -u)
fi

status=0
while IFS= read -r folder; do
  [[ -z $folder ]] && continue
  echo "the README's Layout names $folder/, which the tree does not have"
  status=1
done < <(comm -23 <(echo "$named") <(echo "$present"))
while IFS= read -r folder; do
  [[ -z $folder ]] && continue
  echo "the tree has $folder/, which the README's Layout does not name"
  status=1
done < <(comm -13 <(echo "$named") <(echo "$present"))
exit $status
