#!/usr/bin/env bash
# The cross check: builds both programs and the unit tests for other boards
# with Debian's cross compilers (cmake/toolchain-BOARD.cmake, linked static),
# runs the unit tests under qemu-user, and compares whole runs with this
# machine's build byte for byte: standard output and error, exit status,
# pav.dat and PAV.DLY of pav on the sample log, every fuzz seed and a
# generated log, and on the sample and the generated log compressed with
# gzip, xz and zstd, named and on standard input, whole and cut; pav-export's output in every format from each pav.dat and
# from every export fuzz seed; and the generated log itself, also from a
# clang build of its generator on this machine. A board's build
# must show no warning of its own (GoogleTest's aside). The boards build and
# run at the same time. Each board's build reads compressed logs with zlib,
# liblzma and libzstd from Debian's packages for its architecture, fetched
# with apt-get download (the architecture added to dpkg's where missing),
# one board after another, and unpacked under the work folder; ISA-L, which Debian ships shared only, is
# not linked into the static builds, so the boards inflate gzip with zlib.
# Usage: tests/cross/cross_check.sh [BOARD...]   (default: aarch64 armhf s390x)
# Exit status: 0 all equal, 1 a build, test or comparison failed, 77 a cross
# compiler, qemu-user or GoogleTest's sources are missing (nothing was run).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
boards=("$@")
((${#boards[@]})) || boards=(aarch64 armhf s390x)
work=${PAV_CROSS_DIR:-$root/build/cross}
generated_mb=20
started=$SECONDS

# The board's compiler triple and qemu name, as its toolchain file sets them.
toolchain_value() {
  sed -n "s/^set($2 \\(.*\\))\$/\\1/p" "$root/cmake/toolchain-$1.cmake"
}

# The emulator for a board: qemu-user's, or qemu-user-static's.
emulator_of() {
  local name
  name=qemu-$(toolchain_value "$1" PAV_CROSS_QEMU)
  command -v "$name" || command -v "$name-static"
}

missing=()
[[ -f /usr/src/googletest/googletest/CMakeLists.txt ]] || missing+=("googletest")
for board in "${boards[@]}"; do
  [[ -f $root/cmake/toolchain-$board.cmake ]] || { echo "no toolchain file for $board"; exit 1; }
  triple=$(toolchain_value "$board" PAV_CROSS_TRIPLE)
  command -v "$triple-g++" >/dev/null || missing+=("g++-$triple")
  emulator_of "$board" >/dev/null || missing+=("qemu-user")
done
# Each package named once.
mapfile -t missing < <(printf '%s\n' ${missing[@]+"${missing[@]}"} | awk 'NF && !seen[$0]++')
if ((${#missing[@]})); then
  echo "SKIPPED: the cross check needs ${missing[*]}"
  exit 77
fi

source "$root/packaging/apt.sh"
# The board's libraries for compressed logs, from Debian's packages for its
# architecture, unpacked into $work/libs-BOARD. The boards' are fetched one
# after another, before they build side by side: adding an architecture and
# updating the lists cannot run twice at once.
board_packages=(zlib1g-dev liblzma-dev libzstd-dev)
fetch_board_libraries() {
  local board=$1 arch folder debs package
  arch=$(toolchain_value "$board" PAV_CROSS_DEBIAN_ARCH)
  folder=$work/libs-$board
  [[ -f $folder/.complete ]] && return 0
  pav_apt_architectures "$arch" || return 1
  debs=$work/debs-$board
  rm -rf "$debs" "$folder"
  mkdir -p "$debs" "$folder"
  local wanted=()
  for package in "${board_packages[@]}"; do wanted+=("$package:$arch"); done
  if ! (cd "$debs" && apt-get download "${wanted[@]}" >/dev/null 2>&1); then
    pav_apt_turn pav_apt_get update -qq || return 1
    (cd "$debs" && apt-get download "${wanted[@]}" >/dev/null) || return 1
  fi
  for package in "$debs"/*.deb; do dpkg-deb -x "$package" "$folder"; done
  touch "$folder/.complete"
}

# Builds share the machine: a third of the jobs each.
jobs=${PAV_CROSS_JOBS:-$((($(nproc) + 2) / 3))}
mkdir -p "$work"

# An executable the build made, wherever the project's CMake files put it.
program() {
  find "$1" \( -name CMakeFiles -o -name emulated -o -name googletest \) -prune -o \
    -type f -name "$2" -perm -u+x -print -quit
}

# Configures and builds the default targets, tests enabled, into $work/NAME;
# its output in $work/NAME.build.log.
build() {
  local name=$1
  shift
  local dir=$work/$name
  if ! { cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON "$@" &&
         cmake --build "$dir" -j "$jobs"; } >"$work/$name.build.log" 2>&1; then
    echo "FAIL: the $name build; the end of $work/$name.build.log:"
    tail -n 30 "$work/$name.build.log"
    return 1
  fi
}

# A board's build, then its unit tests: every test whose command runs under
# the emulator; the shell tests run this machine's tools and are left out.
build_and_test() {
  local board=$1 dir=$work/$1
  build "$board" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$board.cmake" \
    -DPAV_CROSS_LIBRARIES="$work/libs-$board" || return 1
  if ! grep -q "pav reads compressed logs: gzip (zlib), xz (liblzma), zstd (libzstd)" \
       "$work/$board.build.log"; then
    echo "FAIL: the $board build does not read every compressed format:"
    grep "pav reads" "$work/$board.build.log"
    return 1
  fi
  if grep -v -e googletest -e gtest "$work/$board.build.log" | grep -c 'warning:' >/dev/null; then
    echo "FAIL: the $board build warns:"
    grep -v -e googletest -e gtest "$work/$board.build.log" | grep -B 3 -A 3 'warning:' | head -n 40
    return 1
  fi
  local others
  others=$(cd "$dir" && ctest --show-only=json-v1 | python3 -c '
import json, re, sys
emulator = sys.argv[1]
tests = json.load(sys.stdin)["tests"]
others = [t["name"] for t in tests if not t.get("command") or t["command"][0] != emulator]
if len(others) == len(tests):
    sys.exit("no test runs under " + emulator)
print("|".join("^" + re.escape(name) + "$" for name in others))
' "$(emulator_of "$board")") || return 1
  (cd "$dir" && ctest -j "$jobs" --timeout 600 --output-on-failure ${others:+-E "$others"})
}

# run_log_case and run_export_formats.
source "$root/tests/support/whole_runs.sh"

# Every case for one build, in $work/runs/NAME; BUILD holds its programs, and
# the words after it start them, as for run_log_case.
run_cases() {
  local name=$1 build=$2
  shift 2
  local runs=$work/runs/$name pav export log dat
  pav=$(program "$build" pav)
  export=$(program "$build" pav-export)
  [[ -n $pav && -n $export ]] || { echo "FAIL: no pav or pav-export in $build"; return 1; }
  rm -rf "$runs"
  mkdir -p "$runs"
  run_log_case "$runs/sample" "$root/examples/sample.log" "$pav" "$export" "$@"
  for log in "$root"/fuzz/corpus/*; do
    run_log_case "$runs/seed-$(basename "$log")" "$log" "$pav" "$export" "$@"
  done
  run_log_case "$runs/generated" "$work/generated.log" "$pav" "$export" "$@"
  for log in "$work"/compressed/*; do
    run_log_case "$runs/compressed-$(basename "$log")" "$log" "$pav" "$export" "$@"
    PAV_STDIN=1 run_log_case "$runs/compressed-stdin-$(basename "$log")" "$log" "$pav" \
      "$export" "$@"
  done
  for dat in "$root"/fuzz/corpus-export/*; do
    mkdir -p "$runs/dat-$(basename "$dat")"
    (cd "$runs/dat-$(basename "$dat")" && run_export_formats "$dat" "$export" "$@")
  done
  # The generator itself writes the same bytes on every board.
  "$@" "$(program "$build" make_log)" "$generated_mb" 18 "$runs/generated.log"
}

# A board's runs against the native ones.
compare_board() {
  local board=$1 emulator
  emulator=$(emulator_of "$board")
  run_cases "$board" "$work/$board" "$emulator" || return 1
  if ! diff -r "$work/runs/native" "$work/runs/$board" >"$work/$board.diff"; then
    echo "FAIL: $board differs from the native build:"
    head -n 20 "$work/$board.diff"
    return 1
  fi
  echo "$board: $(find "$work/runs/$board" -type f | wc -l) files equal to the native build's"
}

# Runs a step of each board at once, its output in $work/BOARD.STEP.log.
each_board() {
  local step=$1 board failed=0
  local -A pids=()
  for board in "${boards[@]}"; do
    "$step" "$board" >"$work/$board.$step.log" 2>&1 &
    pids[$board]=$!
  done
  for board in "${boards[@]}"; do
    if ! wait "${pids[$board]}"; then
      echo "FAIL: $step for $board; the end of $work/$board.$step.log:"
      tail -n 30 "$work/$board.$step.log"
      failed=1
    fi
  done
  return "$failed"
}

for board in "${boards[@]}"; do
  fetch_board_libraries "$board" ||
    { echo "FAIL: could not fetch the $board libraries (${board_packages[*]})"; exit 1; }
done
build native &
native_pid=$!
status=0
each_board build_and_test || status=1
wait "$native_pid" || status=1
((status == 0)) || exit 1
echo "unit tests passed under qemu-user for ${boards[*]} ($((SECONDS - started)) s)"

"$(program "$work/native" make_log)" "$generated_mb" 18 "$work/generated.log"
# The generator built by clang writes the same bytes as built by g++.
if command -v clang++-14 >/dev/null; then
  clang++-14 -std=c++20 -O2 -o "$work/make_log-clang" "$root/bench/make_log.cpp"
  "$work/make_log-clang" "$generated_mb" 18 "$work/generated-clang.log"
  cmp "$work/generated.log" "$work/generated-clang.log" ||
    { echo "FAIL: make_log built by clang++-14 writes other bytes than built by g++"; exit 1; }
  echo "make_log: the same bytes built by g++ and by clang++-14"
fi
# The compressed cases: the sample and the generated log in each format,
# whole, and cut short of their last bytes.
compressed_logs "$work/compressed" "$root/examples/sample.log" "$work/generated.log"
run_cases native "$work/native"
each_board compare_board || exit 1
for board in "${boards[@]}"; do tail -n 1 "$work/$board.compare_board.log"; done
echo "cross check passed for ${boards[*]} in $((SECONDS - started)) s"
