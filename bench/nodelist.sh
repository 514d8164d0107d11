#!/usr/bin/env bash
# Times pav-export's reading of a nodelist of 40,000 entries (made by
# bench/make_nodelist.py): the export of a pav.dat with and without the
# list, for one record (the list's reading alone) and for a full pav.dat of
# 10,000 nodes (tests/export/make_year_dat.py), and prints each run's peak
# resident memory.
# Usage: bench/nodelist.sh
# PAV_EXPORT=/path/to/pav-export times another build on the same files.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
command -v hyperfine >/dev/null || { echo "bench/nodelist.sh needs hyperfine" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "bench/nodelist.sh needs /usr/bin/time" >&2; exit 1; }

cmake --workflow --preset release >/dev/null
export_bin=${PAV_EXPORT:-$root/build/release/pav-export}
data=$root/build/bench
mkdir -p "$data"
list=$data/NODELIST.359
[[ -f $list ]] || python3 -I bench/make_nodelist.py "$list" 40000
year=$data/year.dat
[[ -f $year ]] || python3 -I tests/export/make_year_dat.py "$year" 32767 366 10000
one=$data/one.dat
head -c 30 "$year" >"$one"
echo "$(($(grep -c '' "$list") - 4)) entries, $(stat -c %s "$list") bytes"

for dat in "$one" "$year"; do
  for format in csv html; do
    hyperfine -N --warmup 5 --runs 50 --output=null \
      "$export_bin --format=$format $dat" \
      "$export_bin --format=$format --nodelist=$list $dat"
    for with in "" "--nodelist=$list"; do
      peak=$(/usr/bin/time -f %M "$export_bin" --format=$format $with -o /dev/null "$dat" 2>&1)
      echo "$(basename "$dat") $format ${with:+with the list }: peak $peak KiB"
    done
  done
done
