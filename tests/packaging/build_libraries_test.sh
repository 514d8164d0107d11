#!/usr/bin/env bash
# The build's libraries: packaging/build_libraries.sh lists the
# Build-Depends that the plain profile leaves out; a configure that finds
# none of them ends with one warning naming every format refused, the
# history, and the apt-get line of all five; the same build folder
# configured again where they are found takes every one of them (nothing
# kept off from the first configure), and a library the user switched off
# stays off without a word.
# Usage: build_libraries_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mapfile -t libraries < <("$source_dir/packaging/build_libraries.sh" --list)
[[ ${libraries[*]} == "libisal-dev zlib1g-dev liblzma-dev libzstd-dev libsqlite3-dev" ]] ||
  fail "the build's libraries are: ${libraries[*]}"

configure() {  # log name, then cmake's arguments
  local log=$work/$1.log
  shift
  cmake -S "$source_dir" -B "$work/build" "$@" >"$log" 2>&1 || fail "configure $*: $(tail -n 20 "$log")"
}
# The warning block, joined into one line.
warning_of() { sed -n '/^CMake Warning/,/^Call Stack/p' "$work/$1.log" | tr -s ' \n' ' '; }

configure nothing -DCMAKE_IGNORE_PREFIX_PATH='/usr;/'
warning=$(warning_of nothing)
for said in "pav refuses gzip logs" "pav refuses xz logs" "pav refuses zstd logs" \
            "pav-export keeps and reads no histories" \
            "sudo apt-get install ${libraries[*]}"; do
  [[ $warning == *"$said"* ]] || fail "the warning of a configure without libraries lacks \"$said\": $warning"
done
(($(grep -c '^CMake Warning' "$work/nothing.log") == 1)) || fail "more than one warning: $(cat "$work/nothing.log")"
! grep -q 'Could NOT find' "$work/nothing.log" || fail "CMake's own words: $(grep 'Could NOT find' "$work/nothing.log")"

# The folder again, the libraries now found: all taken, if this machine has them.
mapfile -t missing < <(for package in "${libraries[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' || echo "$package"
done)
if ((${#missing[@]})); then
  [[ ${CI:-} == true ]] && fail "CI lacks the build's libraries ${missing[*]}"
  echo "SKIPPED: the configure that finds every library needs ${missing[*]}"
  exit 77
fi
configure found -UCMAKE_IGNORE_PREFIX_PATH
grep -q 'pav reads compressed logs: gzip (ISA-L), xz (liblzma), zstd (libzstd)' "$work/found.log" ||
  fail "the second configure reads: $(grep 'pav reads' "$work/found.log")"
grep -q 'pav-export keeps histories' "$work/found.log" || fail "the second configure keeps no histories"
[[ -z $(warning_of found) ]] || fail "the second configure warns: $(warning_of found)"

# Switched off by the user: off, and not named.
configure off -DPAV_WITH_ZSTD=OFF -DPAV_WITH_SQLITE=OFF
grep -q 'pav-export keeps no histories' "$work/off.log" || fail "PAV_WITH_SQLITE=OFF keeps histories"
[[ -z $(warning_of off) ]] || fail "a configure with libraries switched off warns: $(warning_of off)"
echo "the build's libraries: all named when missing, all taken when found"
