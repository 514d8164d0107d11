#!/usr/bin/env bash
# Times pav against `wc -l` on the same generated log, warm in the page cache,
# for 10 MB, 100 MB and 1 GB: pav as it runs by default (a thread for each
# processor) and with PAV_THREADS=1 side by side, each with its ratio to
# `wc -l`, its throughput and its peak resident memory.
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

printf '%8s %9s | %9s %6s %8s %9s | %9s %6s %8s %9s\n' "size" "wc -l ms" \
  "pav ms" "ratio" "MB/s" "peak KiB" "1 thr ms" "ratio" "MB/s" "peak KiB"
for size in "${sizes[@]}"; do
  log=$data/bench-$size.log
  [[ -f $log ]] || "$make_log" "$size" 1 "$log"
  cat "$log" >/dev/null  # warm the page cache
  # Without a shell (-N): on the small log a shell's start-up, which hyperfine
  # would subtract, is as long as the run itself. pav writes into run_dir.
  (cd "$run_dir" && hyperfine -N --warmup 2 --runs 10 --ignore-failure \
    --export-json "$run_dir/t.json" --style none "wc -l $log" "$pav -l $log" \
    "env PAV_THREADS=1 $pav -l $log" >/dev/null 2>&1)
  read -r wc_s pav_s one_s < <(python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(r[0]["median"], r[1]["median"], r[2]["median"])' "$run_dir/t.json")
  peak=$(cd "$run_dir" && { /usr/bin/time -f %M "$pav" -l "$log" 2>&1 >/dev/null || true; } | tail -1)
  one_peak=$(cd "$run_dir" && { PAV_THREADS=1 /usr/bin/time -f %M "$pav" -l "$log" 2>&1 >/dev/null || true; } | tail -1)
  bytes=$(stat -L -c %s "$log")
  python3 -c '
import sys
size, wc, pav, one, bytes_, peak, one_peak = sys.argv[1:8]
wc, pav, one, bytes_ = float(wc), float(pav), float(one), int(bytes_)
print("%6sMB %9.1f | %9.1f %6.2f %8.0f %9s | %9.1f %6.2f %8.0f %9s" % (
    size, wc * 1e3, pav * 1e3, pav / wc, bytes_ / pav / 1e6, peak,
    one * 1e3, one / wc, bytes_ / one / 1e6, one_peak))
' "$size" "$wc_s" "$pav_s" "$one_s" "$bytes" "$peak" "$one_peak"
done
