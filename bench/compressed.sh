#!/usr/bin/env bash
# Times pav on compressed logs against each format's own tool decompressing
# the same file to /dev/null, warm in the page cache, for 10 MB, 100 MB and
# 1 GB: gzip against `gzip -dc` and `igzip -dc`, xz against `xz -dc`, zstd
# against `zstd -dc`. Runs are paired (pav, then the tool, PAIRS times); it
# prints the median of each and the median of the pairs' ratios, and pav's
# peak resident memory.
# Usage: bench/compressed.sh [SIZE_MB...]   (default: 10 100 1000; PAIRS=7)
# PAV=/path/to/pav times another build of pav on the same logs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
sizes=("$@")
((${#sizes[@]})) || sizes=(10 100 1000)
pairs=${PAIRS:-7}

for tool in gzip igzip xz zstd; do
  command -v "$tool" >/dev/null ||
    { echo "bench/compressed.sh needs $tool: sudo apt-get install gzip isal xz-utils zstd" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "bench/compressed.sh needs /usr/bin/time: sudo apt-get install time" >&2; exit 1; }

cmake --preset release -DPAV_BUILD_BENCH=ON >/dev/null
cmake --build --preset release >/dev/null
pav=${PAV:-$root/build/release/pav}
"$pav" --help | grep -F "Compressed logs read:"
make_log=$root/build/release/bench/make_log
data=$root/build/bench
mkdir -p "$data"
run_dir=$(mktemp -d)
trap 'rm -rf "$run_dir"' EXIT

# Paired runs of pav -l FILE and the tool's command on FILE; prints one row.
time_pairs() {
  local size=$1 file=$2 label=$3
  shift 3
  local peak
  peak=$(cd "$run_dir" && { /usr/bin/time -f %M "$pav" -l "$file" 2>&1 >/dev/null || true; } | tail -1)
  (cd "$run_dir" && python3 - "$pairs" "$size" "$label" "$peak" "$pav" "$file" "$@" <<'PY'
import statistics, subprocess, sys, time
pairs, size, label, peak, pav, file = sys.argv[1:7]
tool = sys.argv[7:]
def wall(command, **kwargs):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs)
    return time.perf_counter() - start
wall([pav, "-l", file]); wall(tool + [file])  # warm-up
pav_s, tool_s = [], []
for _ in range(int(pairs)):
    pav_s.append(wall([pav, "-l", file]))
    tool_s.append(wall(tool + [file]))
ratios = [a / b for a, b in zip(pav_s, tool_s)]
print("%6sMB %-14s %9.1f %9.1f %7.2f %9s" % (
    size, label, statistics.median(pav_s) * 1e3, statistics.median(tool_s) * 1e3,
    statistics.median(ratios), peak))
PY
  )
}

printf '%8s %-14s %9s %9s %7s %9s\n' "size" "vs" "pav ms" "tool ms" "ratio" "peak KiB"
for size in "${sizes[@]}"; do
  log=$data/bench-$size.log
  [[ -f $log ]] || "$make_log" "$size" 1 "$log"
  [[ -f $log.gz ]] || gzip -c -n "$log" >"$log.gz"
  [[ -f $log.xz ]] || xz -c -T0 "$log" >"$log.xz"
  [[ -f $log.zst ]] || zstd -q -c -T0 "$log" >"$log.zst"
  cat "$log.gz" "$log.xz" "$log.zst" >/dev/null  # warm the page cache
  time_pairs "$size" "$log.gz" "gzip -dc" gzip -dc
  time_pairs "$size" "$log.gz" "igzip -dc" igzip -dc
  time_pairs "$size" "$log.xz" "xz -dc" xz -dc
  time_pairs "$size" "$log.zst" "zstd -dc" zstd -dc
done
