#!/usr/bin/env bash
# The Windows check: builds both programs and the unit tests for 64-bit
# Windows with mingw-w64 (cmake/toolchain-mingw64.cmake) and the static
# libraries they may link (zlib, and liblzma, libzstd and SQLite, which
# packaging/windows_libraries.sh builds from Debian's sources), checks that
# the programs import no DLL beyond Windows' own, runs the unit tests under
# Wine, and compares whole runs with this machine's build byte for byte:
# standard output and error, exit status, pav.dat and PAV.DLY of pav on the
# sample log, every fixture log, every fuzz seed, a log on standard input through a pipe, a generated
# log that fills the call table, the same log on a disk too small for its
# pav.dat and a run whose standard output is on a full disk, the sample
# compressed with gzip, xz and zstd, whole and cut, named and on standard
# input; pav-export's output in every format from each pav.dat and from
# every export fuzz seed, and its history of the sample's pav.dat under
# names beyond ASCII, dated by the file's time. Then the ZIP archive (cpack -G ZIP): it holds what
# the README's Windows section names, its programs import only Windows' own
# DLLs, and its pav.exe, unpacked, gives the sample's bytes.
# An error line's number is the C runtime's: a run whose only difference is
# that number is listed; one whose line also has other words, where the
# number is the runtime's own and so is its text ("Error 2 opening x: ..."),
# is listed and compared by its status and files instead. No line says
# "Unknown error": where the runtime has no text, the line carries POSIX's.
# The Windows build must show no warning of its own (GoogleTest's aside).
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
# The Windows build reads gzip'd logs with zlib for Windows (Debian's
# libz-mingw-w64-dev), and xz and zstd logs with liblzma and libzstd built
# from Debian's sources (packaging/windows_libraries.sh, kept in
# $work/libraries from one run to the next), as the native build does.
build native -DPAV_WITH_LZMA=ON -DPAV_WITH_ZSTD=ON &
native_pid=$!
status=0
PAV_WINDOWS_JOBS=$jobs packaging/windows_libraries.sh "$work/libraries" \
  >"$work/libraries.log" 2>&1 || status=$?
if ((status != 0)); then
  echo "FAIL: the libraries for Windows; the end of $work/libraries.log:"
  tail -n 20 "$work/libraries.log"
  exit 1
fi
wait "$prefix_pid" || true
# One server for every run from here on, and Wine's own services started
# under it with their output going nowhere. When the libraries took longer
# than the prefix, the first server has already ended; a program started
# then would start the services anew, and they would keep its standard
# output open after it ends: the build's test discovery, which reads that
# output to its end, would wait for them until its time ran out.
"$wineserver" -p 2>/dev/null || true
"$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
# A cache of an earlier tree may hold a library found otherwise (zlib's import
# library): the Windows build finds its libraries anew.
rm -f "$work/windows/CMakeCache.txt"
build windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" \
  -DPAV_WINDOWS_LIBRARIES="$work/libraries" || status=1
wait "$native_pid" || status=1
((status == 0)) || exit 1
if ! grep -q "pav reads compressed logs: gzip (zlib), xz (liblzma), zstd (libzstd)" \
     "$work/windows.build.log"; then
  echo "FAIL: the Windows build does not read every compressed format:"
  grep "pav reads" "$work/windows.build.log"
  exit 1
fi
if grep -v -e googletest -e gtest "$work/windows.build.log" | grep -q 'warning:'; then
  echo "FAIL: the Windows build warns:"
  grep -v -e googletest -e gtest "$work/windows.build.log" | grep -B 3 -A 3 'warning:' | head -n 40
  exit 1
fi
echo "built for Windows ($((SECONDS - started)) s)"

# The DLLs a Windows program may import: those every Windows since 7 has.
# Any other (zlib1.dll, a libstdc++ or winpthread DLL) would have to be
# shipped beside the program, which the ZIP does not do.
system_dlls=(ADVAPI32 BCRYPT KERNEL32 MSVCRT NTDLL SHELL32 USER32 WS2_32)

# Fails when a program imports a DLL beyond the system's.
check_imports() {
  local program dll foreign=0
  for program in "$@"; do
    while read -r dll; do
      if ! printf '%s\n' "${system_dlls[@]}" | grep -qixF "${dll%.[dD][lL][lL]}"; then
        echo "FAIL: $(basename "$program") imports $dll, which Windows does not have"
        foreign=1
      fi
    done < <("$triple-objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
  done
  return "$foreign"
}
check_imports "$work/windows/pav.exe" "$work/windows/pav-export.exe" || exit 1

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

# pav-export keeps a history of the pav.dat in FOLDER: added twice (the
# second time nothing is new), a first add of another that fails and leaves
# nothing, then read back as CSV, JSON Lines and the page, and once more
# with the test nodelist. What each call says, its status and what it
# writes are compared; the database's own bytes hold the moment it was
# written, so they are left out.
history_case() {
  # A name beyond ASCII: each program opens it through the file system's own
  # calls, which take names as UTF-8.
  local folder=$1 export=$2 call status db=historique-été.db
  shift 2
  mkdir -p "$folder/history"
  cp "$folder/pav.dat" "$root/tests/fixtures/nodelist.359" "$folder/history/"
  (
    cd "$folder/history"
    for call in into-1 into-2; do
      status=0
      "$@" "$export" --into="$db" --date=2027-01-01 pav.dat >"$call.stdout" \
        2>"$call.stderr" || status=$?
      echo "$status" >"$call.status"
    done
    # A first add that fails leaves no history under its name.
    status=0
    "$@" "$export" --into="neu-$db" --date=2027-01-01 no-such.dat >into-failed.stdout \
      2>into-failed.stderr || status=$?
    echo "$status" >into-failed.status
    for call in "-o history.csv" "-o history.jsonl" "-o history.html" \
                "--nodelist=nodelist.359 -o named.csv"; do
      status=0
      # shellcheck disable=SC2086
      "$@" "$export" $call "$db" >"${call##* }.stdout" 2>"${call##* }.stderr" || status=$?
      echo "$status" >"${call##* }.status"
    done
    rm -f "$db"
  )
}

# pav-export dates a file's records by its modification time: the pav.dat
# in FOLDER, its time set, under a folder named in ASCII and one named
# beyond it, both added to one history without --date, then read back. Both
# are dated alike, so the second adds nothing new: the Windows side reads
# the time of a name beyond ASCII as it reads any other.
dated_folders_case() {
  local folder=$1 export=$2 name status
  shift 2
  mkdir -p "$folder/dated"
  (
    cd "$folder/dated"
    for name in maerz März; do
      mkdir -p "$name"
      cp ../pav.dat "$name/"
      touch -d '2020-06-15 12:00' "$name/pav.dat"
    done
    status=0
    "$@" "$export" --into=dated.db maerz/pav.dat März/pav.dat >into.stdout 2>into.stderr ||
      status=$?
    echo "$status" >into.status
    status=0
    "$@" "$export" -o dated.csv dated.db >read.stdout 2>read.stderr || status=$?
    echo "$status" >read.status
    rm -f dated.db
  )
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
  history_case "$runs/sample" "$export" "$@"
  dated_folders_case "$runs/sample" "$export" "$@"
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
  for log in "$work"/compressed/*; do
    run_log_case "$runs/compressed-$(basename "$log")" "$log" "$pav" "$export" "$@"
    PAV_STDIN=1 run_log_case "$runs/compressed-stdin-$(basename "$log")" "$log" "$pav" \
      "$export" "$@"
  done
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

# The sample in each compressed format, whole and cut short of its last
# bytes (a read error, with the runtime's number for EBADMSG).
compressed_logs "$work/compressed" "$root/examples/sample.log"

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

# The history was kept and read back, the second add finding nothing new,
# the failed add left nothing, and the nodelist named the nodes: the
# comparison below then shows that Windows' history is the same.
history=$work/runs/native/sample/history
[[ $(cat "$history"/*.status | sort | uniq -c | awk '{print $1 ":" $2}' | paste -sd' ') == "6:0 1:1" &&
   $(cat "$history/into-failed.status") == 1 ]] ||
  { echo "FAIL: the native pav-export keeps no history: $(cat "$history"/*.stderr)"; exit 1; }
! ls "$history" | grep -q '^neu-' || { echo "FAIL: a failed first add left $(ls "$history" | grep '^neu-')"; exit 1; }
grep -q ' 0 of .* new; .* (dated 2027-01-01 by --date)$' "$history/into-2.stderr" &&
  grep -qE ',(node|hub|host)'$'\r''$' "$history/named.csv" ||
  { echo "FAIL: the native history was added twice or its nodes not named"; exit 1; }

# The pav.dat under both folders was dated by its time alike: the second
# file's records were all there already.
dated=$work/runs/native/sample/dated
grep -q '^pav-export: dated.db: 0 of [1-9][0-9]* records of März/pav.dat new; .* (dated 2020-06-15 by its modification time)$' \
     "$dated/into.stderr" ||
  { echo "FAIL: the native pav-export dated the two folders' pav.dat apart: $(cat "$dated/into.stderr")"; exit 1; }

# Where the C runtime has no text of its own for a number (the POSIX numbers
# it adds, EBADMSG among them), a line carries the POSIX text: no output says
# "Unknown error".
if grep -rl --include='*.stdout' --include='*.stderr' --include='*.piped' 'Unknown error' \
     "$work/runs/windows"; then
  echo "FAIL: these Windows outputs say \"Unknown error\" where the POSIX text belongs"
  exit 1
fi

# An error line's number is the C runtime's and may differ between systems;
# so may the words of a number that is the runtime's own (a name under a file
# is "No such file or directory" on Windows, "Not a directory" on Linux). The
# rest may not.
number_aside='s/^(Error |fgets error \()[0-9]+/\1N/'
runtime_text='s/^(Error [0-9]+ [a-z ]+ .*|fgets error \([0-9]+\)|pav-export: cannot [a-z]+ .*): .*$/\1: TEXT/; '$number_aside

# Whether the runs in two folders have the same status and files, and the
# same output once the sed script given first has run over it.
same_apart_from() {
  local script=$1 native=$2 windows=$3 file base
  for file in "$native"/* "$windows"/*; do
    base=$(basename "$file")
    [[ -f $native/$base && -f $windows/$base ]] || return 1
    if [[ $base == *.stdout || $base == *.stderr || $base == *.piped ]]; then
      cmp -s <(sed -E "$script" "$native/$base") <(sed -E "$script" "$windows/$base") || return 1
    else
      cmp -s "$native/$base" "$windows/$base" || return 1
    fi
  done
}

identical=0
number_only=()
text_only=()
failed=0
for case_dir in "$work"/runs/native/*/; do
  case_name=$(basename "$case_dir")
  windows_dir=$work/runs/windows/$case_name
  if diff -r "$case_dir" "$windows_dir" >/dev/null; then
    identical=$((identical + 1))
  elif same_apart_from "$number_aside" "$case_dir" "$windows_dir"; then
    number_only+=("$case_name")
  elif same_apart_from "$runtime_text" "$case_dir" "$windows_dir"; then
    text_only+=("$case_name")
  else
    echo "FAIL: $case_name differs from the native build:"
    diff -r "$case_dir" "$windows_dir" | head -n 20 || true
    failed=1
  fi
done
((failed == 0)) || exit 1
for case_name in ${number_only[@]+"${number_only[@]}"}; do
  echo "  same status, files and words, only the runtime's error number differs: $case_name"
done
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
check_imports "$work/unpacked/$folder/pav.exe" "$work/unpacked/$folder/pav-export.exe" || exit 1
[[ $contents == "LICENSE NEWS NODELIST.359 README.md pav-export.1.html pav-export.exe pav.1.html pav.exe sample.log " ]] ||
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
# The README's first lines for Windows: the sample's page named by the
# nodelist shipped beside it, the same bytes as the native build's.
(cd "$work/runs/zip" && cp "$work/unpacked/$folder/NODELIST.359" . &&
  "$wine" "$work/unpacked/$folder/pav-export.exe" --nodelist=NODELIST.359 -o named.html \
    >export.stdout 2>&1 &&
  "$work/native/pav-export" --nodelist=NODELIST.359 -o native.html >>export.stdout 2>&1) &&
  cmp "$work/runs/zip/native.html" "$work/runs/zip/named.html" ||
  { echo "FAIL: the unpacked pav-export.exe named the sample otherwise: $(cat "$work/runs/zip/export.stdout")"; exit 1; }
echo "$(basename "$archive"): $contents"

echo "windows: $identical of $total whole runs identical to the native build's," \
  "${#number_only[@]} in the runtime's error number alone," \
  "${#text_only[@]} in the runtime's error text ($((SECONDS - runs_started)) s)"
echo "Windows check passed in $((SECONDS - started)) s"
