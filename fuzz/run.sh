#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each one for a bounded time on
# all cores, from the seed corpus and the dictionary. Any finding fails the run
# and prints the reproducer's bytes, ready to be added to fuzz/corpus/.
# Usage: fuzz/run.sh [SECONDS_PER_TARGET [TARGET...]]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(whole_run_fuzzer reader_fuzzer export_fuzzer nodelist_fuzzer)
jobs=$(nproc)

cmake --workflow --preset fuzz >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
  seeds=$root/fuzz/corpus dict=$root/fuzz/pav.dict
  [[ $target != export_fuzzer ]] || seeds=$root/fuzz/corpus-export
  [[ $target != nodelist_fuzzer ]] || seeds=$root/fuzz/corpus-nodelist dict=$root/fuzz/nodelist.dict
  echo "== $target: ${seconds}s on $jobs jobs"
  set +e
  (cd "$work/$target" && "$root/build/fuzz/fuzz/$target" \
    -fork="$jobs" -max_total_time="$seconds" -timeout=2 -rss_limit_mb=2048 -max_len=8192 \
    -dict="$dict" -artifact_prefix="$work/$target/artifacts/" \
    -print_final_stats=1 "$work/$target/corpus" "$seeds") >"$work/$target/log" 2>&1
  code=$?
  set -e
  grep -E '^#[0-9]+: cov:' "$work/$target/log" | tail -1 || true
  findings=$(find "$work/$target/artifacts" -type f)
  if ((code != 0)) || [[ -n $findings ]]; then
    status=1
    echo "FINDING in $target (exit $code):"
    grep -E 'ERROR|INVARIANT|SUMMARY' "$work/$target/log" | head -20 || tail -30 "$work/$target/log"
    for file in $findings; do
      echo "reproducer $(basename "$file") as base64 (add it with: base64 -d > fuzz/corpus/NAME):"
      base64 -w 76 "$file"
    done
  fi
done
exit $status
