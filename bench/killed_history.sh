#!/usr/bin/env bash
# Kills pav-export --into=HISTORY --log=LOG by SIGKILL at random moments and
# checks each history it leaves: PRAGMA integrity_check says ok, it holds
# the attempts and reads of before the call or of after it, and the next
# run, not killed, ends with exactly the attempts of one clean run.
# The history holds the log's first night; the log has grown by a second,
# which each run adds; the moment is drawn evenly from the start to a little
# past the length of a clean run.
# Usage: bench/killed_history.sh FOLDER [RUNS] [SIZE_MB]   (default: 100 runs, 20 MB a night)
# EXPORT=/path/to/pav-export kills another build.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
folder=$1
runs=${2:-100}
size=${3:-20}

cmake --preset release -DPAV_BUILD_BENCH=ON >/dev/null
cmake --build --preset release >/dev/null
export=${EXPORT:-$root/build/release/pav-export}
mkdir -p "$folder"
cd "$folder"
"$root/build/release/bench/make_log" "$size" 1 night1.log
"$root/build/release/bench/make_log" "$size" 2 night2.log
cp night1.log binkley.log
touch -d '2026-06-01 06:00' binkley.log
rm -f base.db
"$export" --quiet --into=base.db --log=binkley.log
cat night2.log >>binkley.log
touch -d '2026-06-02 06:00' binkley.log

# What a history holds that a run may change: the attempts and the reads;
# and the attempts alone.
attempts() { sqlite3 "$1" 'SELECT * FROM log_attempts ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13' | sha256sum; }
contents() {
  attempts "$1"
  sqlite3 "$1" 'SELECT log, first_line, last_line, attempts, new, from_byte, to_byte FROM reads ORDER BY id' | sha256sum
}
cp base.db clean.db
start=$(date +%s%N)
"$export" --quiet --into=clean.db --log=binkley.log
took=$((($(date +%s%N) - start) / 1000))
clean=$(contents clean.db)
base=$(contents base.db)
clean_attempts=$(attempts clean.db)
# The moments, drawn before the runs so that no drawing delays a kill.
mapfile -t moments < <(python3 -c "import random
for _ in range($runs): print('%.6f' % (random.uniform(0, 1.1 * $took) / 1e6))")
echo "a clean run takes $((took / 1000)) ms; $(sqlite3 clean.db 'SELECT count(*) FROM log_attempts') attempts"

damaged=0 differ=0 before=0 after=0 neither=0
for ((run = 1; run <= runs; ++run)); do
  cp base.db killed.db
  rm -f killed.db-journal
  "$export" --quiet --into=killed.db --log=binkley.log &
  sleep "${moments[run - 1]}"
  kill -9 $! 2>/dev/null || true
  wait $! 2>/dev/null || true
  if [[ $(sqlite3 killed.db 'PRAGMA integrity_check') != ok ]]; then
    damaged=$((damaged + 1)); echo "run $run: damaged"; continue
  fi
  case $(contents killed.db) in
    "$clean") after=$((after + 1)) ;;
    "$base") before=$((before + 1)) ;;
    *) neither=$((neither + 1)); echo "run $run: neither the history before nor after the call" ;;
  esac
  "$export" --quiet --into=killed.db --log=binkley.log
  [[ $(attempts killed.db) == "$clean_attempts" ]] ||
    { differ=$((differ + 1)); echo "run $run: the next run's attempts differ from a clean run's"; }
done
echo "$runs killed runs: $damaged damaged, $before left as before, $after with the whole call, $neither neither; after the next run $differ differ from a clean run"
((damaged == 0 && neither == 0 && differ == 0))
