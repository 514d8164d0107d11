#!/usr/bin/env bash
# Times pav-export on a full pav.dat (32767 records over 366 dates and 10,000
# nodes, made by tests/export/make_year_dat.py) in every format, to a file and
# to standard output, and prints each run's peak resident memory.
# Usage: bench/export.sh
# PAV_EXPORT=/path/to/pav-export times another build on the same file.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
command -v hyperfine >/dev/null || { echo "bench/export.sh needs hyperfine" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "bench/export.sh needs /usr/bin/time" >&2; exit 1; }

cmake --workflow --preset release >/dev/null
export_bin=${PAV_EXPORT:-$root/build/release/pav-export}
data=$root/build/bench
mkdir -p "$data"
dat=$data/year.dat
[[ -f $dat ]] || python3 -I tests/export/make_year_dat.py "$dat" 32767 366 10000
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for format in csv json html; do
  hyperfine -N --warmup 5 --runs 50 --output=null \
    "$export_bin --format=$format -o $out/calls.$format $dat" \
    "$export_bin --format=$format $dat"
  peak=$(/usr/bin/time -f %M "$export_bin" --format=$format -o "$out/calls.$format" "$dat" 2>&1)
  echo "$format: $(stat -c %s "$out/calls.$format") bytes, peak $peak KiB"
done
