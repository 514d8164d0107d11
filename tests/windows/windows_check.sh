#!/usr/bin/env bash
# The Windows check: builds both programs and the unit tests for 64-bit
# Windows with mingw-w64 (cmake/toolchain-mingw64.cmake), runs the unit tests
# under Wine, and compares whole runs with this machine's build byte for
# byte: standard output and error, exit status, pav.dat and PAV.DLY of pav on
# the sample log, every fixture log, every fuzz seed, a log on standard input
# through a pipe, a generated log that fills the call table, the same log on
# a disk too small for its pav.dat and a run whose standard output is on a
# full disk; pav-export's
# output in every format from each pav.dat and from every export fuzz seed.
# Then the ZIP archive (cpack -G ZIP): it holds what the README's Windows
# section names, and its pav.exe, unpacked, gives the sample's bytes.
# A run whose only difference is an error line's text from the C runtime
# (the number and words of "Error 2 opening x: ...") is listed and compared
# by its status and files instead. The Windows build must show no warning of
# its own (GoogleTest's aside).
# Usage: tests/windows/windows_check.sh
# Exit status: 0 all equal, 1 a build, test or comparison failed, 77 mingw-w64,
# Wine or GoogleTest's sources are missing (nothing was run).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
work=${PAV_WINDOWS_DIR:-$root/build/windows-check}
started=$SECONDS

triple=$(sed -n 's/^set(PAV_MINGW_TRIPLE \(.*\))$/\1/p' "$root/cmake/toolchain-mingw64.cmake")
# Debian's wine64 keeps its loader out of the PATH.
wine=$(command -v wine64 || command -v /usr/lib/wine/wine64 || command -v wine || true)
missing=()
[[ -f /usr/src/googletest/googletest/CMakeLists.txt ]] || missing+=("googletest")
command -v "$triple-g++-posix" >/dev/null || missing+=("g++-mingw-w64-x86-64-posix")
[[ -n $wine ]] || missing+=("wine64")
if ((${#missing[@]})); then
  echo "SKIPPED: the Windows check needs ${missing[*]}"
  exit 77
fi

# A Wine of its own for the check, without the .NET and browser add-ons
# that it would otherwise offer to install; one server for all runs, ended
# at the end.
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(dirname "$(readlink -f "$wine")")/wineserver
[[ -x $wineserver ]] || wineserver=wineserver
mkdir -p "$work"
# A server of an earlier run that is still going away would drop this run's
# first programs: end it and wait until it is gone.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
trap '"$wineserver" -k 2>/dev/null || true' EXIT

jobs=${PAV_WINDOWS_JOBS:-$((($(nproc) + 1) / 2))}

# Configures and builds the default targets, tests enabled, into $work/NAME;
# its output in $work/NAME.build.log.
build() {
  local name=$1
  shift
  if ! { cmake -S "$root" -B "$work/$name" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON "$@" &&
         cmake --build "$work/$name" -j "$jobs"; } >"$work/$name.build.log" 2>&1; then
    echo "FAIL: the $name build; the end of $work/$name.build.log:"
    tail -n 30 "$work/$name.build.log"
    return 1
  fi
}

# The Wine prefix is made while the builds run (the first start takes a
# while); the test discovery of the Windows build then finds it ready.
"$wine" cmd /c exit >/dev/null 2>&1 &
prefix_pid=$!
# The Windows build reads gzip'd logs (zlib) but not xz or zstd, whose
# libraries Debian has for Linux only; the native build it is compared with
# reads the same formats, so a fuzz seed that begins with their magic is read
# alike on both.
build native -DPAV_WITH_LZMA=OFF -DPAV_WITH_ZSTD=OFF &
native_pid=$!
wait "$prefix_pid" || true
"$wineserver" -p 2>/dev/null || true
status=0
build windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" || status=1
wait "$native_pid" || status=1
((status == 0)) || exit 1
if grep -v -e googletest -e gtest "$work/windows.build.log" | grep -q 'warning:'; then
  echo "FAIL: the Windows build warns:"
  grep -v -e googletest -e gtest "$work/windows.build.log" | grep -B 3 -A 3 'warning:' | head -n 40
  exit 1
fi
echo "built for Windows ($((SECONDS - started)) s)"

# The unit tests in one Wine process. Three suites check the splitting of the
# log, which is the same code on every system, with reads of one byte at a
# time; under Wine each read is a round trip to its server, so they take two
# and a half minutes there, and they are left to the native and cross runs,
# as are the tests that time a run ("...Quickly"), which would time Wine.
heavy=RecordStream.EveryChunkSizeAndThreadCountGivesTheSameCalls:ReadTaggedLineInput.*
heavy+=:SplitChunk.GivesWhatReadingLineByLineGives:*Quickly
tests_started=$SECONDS
if ! (cd "$work/windows/tests" && "$wine" ./pav_tests.exe --gtest_filter="-$heavy" \
        --gtest_brief=1) >"$work/unit-tests.log" 2>&1; then
  echo "FAIL: the unit tests under Wine; the end of $work/unit-tests.log:"
  tail -n 40 "$work/unit-tests.log"
  exit 1
fi
# Ctrl+C needs a console, which Wine gives a program in a terminal.
if ! PAV_CONSOLE_TEST=1 script -qec "cd '$work/windows/tests' && '$wine' ./pav_tests.exe \
       --gtest_filter='*CtrlC*' --gtest_brief=1" /dev/null >"$work/console-test.log" 2>&1; then
  echo "FAIL: the Ctrl+C test under Wine in a terminal; the end of $work/console-test.log:"
  tail -n 20 "$work/console-test.log"
  exit 1
fi
echo "unit tests passed under Wine: $(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' \
  "$work/unit-tests.log" | head -n 1) ($((SECONDS - tests_started)) s)"

# run_log_case and run_export_formats; each format to standard output too,
# which is in binary mode on Windows.
source "$root/tests/support/whole_runs.sh"
export PAV_EXPORT_PIPED=1

# A file system of the size mounted on FOLDER/disk; 77 (the case skipped)
# where this user may not mount one, which under CI fails the check.
small_disk() {
  mkdir -p "$1/disk"
  mount -t tmpfs -o "size=$2" tmpfs "$1/disk" 2>/dev/null && return 0
  rmdir "$1/disk" "$1"
  [[ ${CI:-} != true ]] || { echo "FAIL: cannot mount a small file system under CI"; return 1; }
  echo "SKIPPED: $(basename "$1") needs to mount a file system (root, or a container that may)"
  return 77
}

# pav on a disk too small for its pav.dat (a file system of 64 KiB mounted
# in the case's folder): the write fails, the earlier pav.dat stays byte for
# byte and no temporary file is left.
full_disk_case() {
  local folder=$1 build=$2
  shift 2
  small_disk "$folder" 64k || return $(($? == 77 ? 0 : 1))
  printf 'earlier' >"$folder/disk/pav.dat"
  local status=0
  (cd "$folder/disk" && "$@" "$build/pav$exe" -l "$work/full-table.log") \
    >"$folder/pav.stdout" 2>"$folder/pav.stderr" || status=$?
  echo "$status" >"$folder/pav.status"
  ls -A "$folder/disk" >"$folder/names"
  cp "$folder/disk/pav.dat" "$folder/earlier.dat"
  umount "$folder/disk"
  rmdir "$folder/disk"
}

# pav with its standard output on a full disk: the run writes its files,
# says so on standard error and ends with status 6.
full_output_case() {
  local folder=$1 build=$2
  shift 2
  small_disk "$folder" 4k || return $(($? == 77 ? 0 : 1))
  head -c 4096 /dev/zero >"$folder/disk/fill" 2>/dev/null || true
  local status=0
  (cd "$folder" && "$@" "$build/pav$exe" -l "$root/examples/sample.log") \
    >"$folder/disk/pav.stdout" 2>"$folder/pav.stderr" || status=$?
  echo "$status" >"$folder/pav.status"
  umount "$folder/disk"
  rmdir "$folder/disk"
}

# Every case for one build, in $work/runs/NAME.
run_cases() {
  local name=$1 build=$2
  shift 2
  local runs=$work/runs/$name log dat
  local pav=$build/pav$exe export=$build/pav-export$exe
  rm -rf "$runs"
  mkdir -p "$runs"
  run_log_case "$runs/sample" "$root/examples/sample.log" "$pav" "$export" "$@"
  run_log_case "$runs/sample-piped" "|$root/examples/sample.log" "$pav" "$export" "$@"
  run_log_case "$runs/missing-log" "$work/no-such.log" "$pav" "$export" "$@"
  run_log_case "$runs/folder-as-log" "$root/examples" "$pav" "$export" "$@"
  # Linux says "Not a directory" (20), Windows "No such file or directory" (2).
  run_log_case "$runs/file-as-folder" "$root/examples/sample.log/x.log" "$pav" "$export" "$@"
  for log in "$root"/tests/fixtures/*.log; do
    run_log_case "$runs/fixture-$(basename "$log")" "$log" "$pav" "$export" "$@"
  done
  for log in "$root"/fuzz/corpus/*; do
    run_log_case "$runs/seed-$(basename "$log")" "$log" "$pav" "$export" "$@"
  done
  run_log_case "$runs/full-table" "$work/full-table.log" "$pav" "$export" "$@"
  full_disk_case "$runs/full-disk" "$build" "$@"
  full_output_case "$runs/full-output" "$build" "$@"
  for dat in "$root"/fuzz/corpus-export/*; do
    mkdir -p "$runs/dat-$(basename "$dat")"
    (cd "$runs/dat-$(basename "$dat")" && run_export_formats "$dat" "$export" "$@")
  done
}

# A log of 33000 attempts, each to a node of its own: more than the call
# table holds, so the run ends full (status 4) with every record written.
awk 'BEGIN {
  printf "+ 06 Mar 20:00:00 BINK begin\r\n"
  for (i = 0; i < 33000; i++) {
    printf "+ 06 Mar 21:%02d:00 BINK Processing node 1:%d/%d\r\n", i % 60, i % 700, i
    printf "+ 06 Mar 21:%02d:05 BINK Busy\r\n", i % 60
    printf "+ 06 Mar 21:%02d:09 BINK End of connection attempt\r\n", i % 60
  }
}' >"$work/full-table.log"

# Starts a program under Wine, and once more when Wine itself failed to start
# it: Wine said so in its own words on standard error ("wine: ..." or "wine
# client error"), so the program never ran. A failure of the program is not
# retried. The program's standard error is passed on as it wrote it; each
# retry is noted in wine-retries.log.
wine_once_more() {
  local errors status=0
  errors=$(mktemp "$work/wine-errors.XXXXXX")
  "$wine" "$@" 2>"$errors" || status=$?
  if ((status != 0)) && grep -qE '^(wine: |wine client error)' "$errors"; then
    { echo "$PWD: $*"; cat "$errors"; } >>"$work/wine-retries.log"
    status=0
    "$wine" "$@" 2>"$errors" || status=$?
  fi
  cat "$errors" >&2
  rm -f "$errors"
  return "$status"
}

runs_started=$SECONDS
exe="" run_cases native "$work/native"
exe=.exe run_cases windows "$work/windows" wine_once_more
[[ $(cat "$work/runs/native/full-table/pav.status") == 4 ]] ||
  { echo "FAIL: the generated log did not fill the call table"; exit 1; }
if [[ -d $work/runs/native/full-disk ]]; then
  [[ $(cat "$work/runs/native/full-disk/pav.status") == 3 &&
     $(cat "$work/runs/native/full-disk/earlier.dat") == earlier &&
     $(cat "$work/runs/native/full-disk/names") == pav.dat ]] ||
    { echo "FAIL: the run on a full disk did not fail and leave the earlier pav.dat alone"; exit 1; }
fi

# A line of an error with the system's text: the number and the words are
# the C runtime's and may differ between systems, the rest may not.
runtime_text='s/^(Error [0-9]+ [a-z ]+ .*|fgets error \([0-9]+\)|pav-export: cannot [a-z]+ .*): .*$/\1: TEXT/; s/^(Error |fgets error \()[0-9]+/\1N/'

identical=0
text_only=()
failed=0
for case_dir in "$work"/runs/native/*/; do
  case_name=$(basename "$case_dir")
  windows_dir=$work/runs/windows/$case_name
  if diff -r "$case_dir" "$windows_dir" >/dev/null; then
    identical=$((identical + 1))
    continue
  fi
  # The same status and files, and output that differs in the runtime's
  # error text alone?
  same=1
  for file in "$case_dir"* "$windows_dir"/*; do
    base=$(basename "$file")
    if [[ $base == *.stdout || $base == *.stderr || $base == *.piped ]]; then
      cmp -s <(sed -E "$runtime_text" "$case_dir$base") <(sed -E "$runtime_text" "$windows_dir/$base") ||
        same=0
    else
      cmp -s "$case_dir$base" "$windows_dir/$base" || same=0
    fi
  done
  if ((same)); then
    text_only+=("$case_name")
  else
    echo "FAIL: $case_name differs from the native build:"
    diff -r "$case_dir" "$windows_dir" | head -n 20 || true
    failed=1
  fi
done
((failed == 0)) || exit 1
for case_name in ${text_only[@]+"${text_only[@]}"}; do
  echo "  same status and files, only the runtime's error text differs: $case_name"
  diff -r "$work/runs/native/$case_name" "$work/runs/windows/$case_name" | grep '^[<>]' |
    sed 's/^/    /' || true
done
total=$(find "$work/runs/native" -mindepth 1 -maxdepth 1 -type d | wc -l)
# The archive, unpacked and run.
if ! (cd "$work/windows" && cpack -G ZIP) >"$work/cpack.log" 2>&1; then
  echo "FAIL: cpack -G ZIP; the end of $work/cpack.log:"
  tail -n 20 "$work/cpack.log"
  exit 1
fi
archive=$(ls "$work"/windows/pav-*-windows-x86_64.zip)
rm -rf "$work/unpacked"
unzip -q "$archive" -d "$work/unpacked"
folder=$(basename "$archive" .zip)
contents=$(cd "$work/unpacked/$folder" && ls | LC_ALL=C sort | tr '\n' ' ')
[[ $contents == "LICENSE NEWS README.md pav-export.1.html pav-export.exe pav.1.html pav.exe sample.log " ]] ||
  { echo "FAIL: $(basename "$archive") holds: $contents"; exit 1; }
windows_section=$(sed -n '/^## Windows$/,/^## /p' "$root/README.md")
for name in $folder.zip $contents; do
  grep -qF "\`$name\`" <<<"$windows_section" ||
    { echo "FAIL: the README's Windows section does not name $name"; exit 1; }
done
mkdir -p "$work/runs/zip"
(cd "$work/runs/zip" && cp "$work/unpacked/$folder/sample.log" . &&
  "$wine" "$work/unpacked/$folder/pav.exe" -l sample.log >pav.stdout 2>&1)
for file in pav.dat PAV.DLY pav.stdout; do
  cmp "$work/runs/native/sample/$file" "$work/runs/zip/$file" ||
    { echo "FAIL: the unpacked pav.exe wrote another $file"; exit 1; }
done
echo "$(basename "$archive"): $contents"

echo "windows: $identical of $total whole runs identical to the native build's," \
  "${#text_only[@]} differ in the runtime's error text alone ($((SECONDS - runs_started)) s)"
echo "Windows check passed in $((SECONDS - started)) s"
