#!/usr/bin/env bash
# Each folder of the programs includes only the folders it links: common
# nothing; calls common; log calls and common; report and export calls and
# common; app the rest. Prints every include that reaches past them.
# Usage: includes_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"

declare -A may_include=(
  [common]="common"
  [calls]="calls common"
  [log]="log calls common"
  [report]="report calls common"
  [export]="export calls common"
  [app]="app log report calls common"
)

status=0
for folder in "${!may_include[@]}"; do
  while IFS=: read -r file line text; do
    included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
    if [[ " ${may_include[$folder]} " != *" $included "* ]]; then
      echo "$file:$line: $folder/ may not include $included/: $text"
      status=1
    fi
  done < <(grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$folder"/*.h "$folder"/*.cpp)
done
exit $status
