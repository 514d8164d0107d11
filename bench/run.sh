#!/usr/bin/env bash
# Times pav against `wc -l` on the same generated log, warm in the page cache,
# for 10 MB, 100 MB and 1 GB, and prints the ratio pav / wc -l, pav's
# throughput and its peak resident memory.
# Usage: bench/run.sh [SIZE_MB...]      (default: 10 100 1000)
# PAV=/path/to/pav times another build of pav on the same logs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
sizes=("$@")
((${#sizes[@]})) || sizes=(10 100 1000)

if ! command -v hyperfine >/dev/null; then
  echo "bench/run.sh needs hyperfine: sudo apt-get install hyperfine" >&2
  exit 1
fi
[[ -x /usr/bin/time ]] || { echo "bench/run.sh needs /usr/bin/time: sudo apt-get install time" >&2; exit 1; }

cmake --preset release -DPAV_BUILD_BENCH=ON >/dev/null
cmake --build --preset release >/dev/null
pav=${PAV:-$root/build/release/pav}
make_log=$root/build/release/bench/make_log
data=$root/build/bench
mkdir -p "$data"
run_dir=$(mktemp -d)
trap 'rm -rf "$run_dir"' EXIT

printf '%8s %10s %10s %8s %10s %10s\n' "size" "wc -l ms" "pav ms" "ratio" "pav MB/s" "peak KiB"
for size in "${sizes[@]}"; do
  log=$data/bench-$size.log
  [[ -f $log ]] || "$make_log" "$size" 1 "$log"
  cat "$log" >/dev/null  # warm the page cache
  # Without a shell (-N): on the small log a shell's start-up, which hyperfine
  # would subtract, is as long as the run itself. pav writes into run_dir.
  (cd "$run_dir" && hyperfine -N --warmup 2 --runs 10 --ignore-failure \
    --export-json "$run_dir/t.json" --style none "wc -l $log" "$pav -l $log" >/dev/null 2>&1)
  read -r wc_s pav_s < <(python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(r[0]["median"], r[1]["median"])' "$run_dir/t.json")
  peak=$(cd "$run_dir" && { /usr/bin/time -f %M "$pav" -l "$log" 2>&1 >/dev/null || true; } | tail -1)
  bytes=$(stat -c %s "$log")
  python3 -c '
import sys
size, wc, pav, bytes_, peak = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
print("%6sMB %10.1f %10.1f %8.2f %10.0f %10s" % (size, wc * 1e3, pav * 1e3, pav / wc, bytes_ / pav / 1e6, peak))
' "$size" "$wc_s" "$pav_s" "$bytes" "$peak"
done
