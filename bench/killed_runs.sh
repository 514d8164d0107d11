#!/usr/bin/env bash
# Kills runs of pav by SIGKILL at random moments of a whole run and counts the
# runs that left a temporary file (.pav-XXXXXX.tmp) beside their targets, and
# those files that the next run, not killed, did not remove.
# Each run replaces an earlier pav.dat and PAV.DLY; the moment is drawn
# evenly from the start to a little past the length of a clean run.
# Usage: bench/killed_runs.sh FOLDER [RUNS] [SIZE_MB]   (default: 1000 runs, 2 MB)
# PAV=/path/to/pav kills another build; NAMED=1 loads the test fault library
# (FAULT_SHIM=/path/to/libpav_fault_shim.so) so that pav finds no unnamed
# files, as on a file system without them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
folder=$1
runs=${2:-1000}
size=${3:-2}

cmake --preset release -DPAV_BUILD_BENCH=ON >/dev/null
cmake --build --preset release >/dev/null
pav=${PAV:-$root/build/release/pav}
mkdir -p "$folder"
cd "$folder"
"$root/build/release/bench/make_log" "$size" 1 killed.log
if [[ ${NAMED:-0} == 1 ]]; then
  export LD_PRELOAD=${FAULT_SHIM:-$root/build/test/tests/libpav_fault_shim.so}
  export PAV_FAULT=none:0 PAV_FAULT_NAMED=1
fi

earlier() { printf 'earlier pav.dat' >pav.dat; printf 'earlier PAV.DLY' >PAV.DLY; }
earlier
start=$(date +%s%N)
"$pav" -l killed.log >/dev/null
clean_ns=$(($(date +%s%N) - start))

temporaries_in_folder() {
  shopt -s nullglob dotglob
  temporaries=(.pav-*.tmp)
  shopt -u nullglob dotglob
}

left=0
kept=0
for ((run = 0; run < runs; ++run)); do
  earlier
  delay_ns=$((clean_ns * 11 / 10 * (RANDOM * 32768 + RANDOM) / (32768 * 32768)))
  (timeout --foreground -s KILL "$(printf '%d.%09d' $((delay_ns / 1000000000)) $((delay_ns % 1000000000)))" \
    "$pav" -l killed.log >/dev/null) 2>/dev/null || true
  temporaries_in_folder
  ((${#temporaries[@]} == 0)) && continue
  left=$((left + 1))
  "$pav" -l killed.log >/dev/null
  temporaries_in_folder
  kept=$((kept + ${#temporaries[@]}))
  rm -f -- "${temporaries[@]}"
done
printf '%s: %d of %d runs killed by SIGKILL left a temporary file, %d stayed after the next run (clean run %d ms)\n' \
  "$folder" "$left" "$runs" "$kept" $((clean_ns / 1000000))
rm -f killed.log pav.dat PAV.DLY
