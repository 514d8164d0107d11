#!/usr/bin/env bash
# Builds the libraries the Windows programs link beside zlib (which is
# Debian's libz-mingw-w64-dev): liblzma for xz logs, libzstd for zstd logs and
# SQLite for pav-export's history, each from Debian's own source package
# (xz-utils, libzstd, sqlite3: the versions, with Debian's patches, that the
# Linux packages are built from), static, with mingw-w64, into PREFIX/include
# and PREFIX/lib; SQLite with the options Debian builds its own with. The
# sources are fetched with `apt-get source` through a source list of the
# script's own, made from this system's Debian entries, so the system's apt
# state is left as it is. A PREFIX that was completed before
# by this same script is kept. Pass it to the Windows build as
# PAV_WINDOWS_LIBRARIES.
# Usage: packaging/windows_libraries.sh PREFIX
# Exit status: 0 built (or there already), 1 a fetch or a build failed, 77
# mingw-w64, dpkg-source or tclsh (SQLite's build) is missing.
set -euo pipefail
(($# == 1)) || { echo "usage: packaging/windows_libraries.sh PREFIX" >&2; exit 1; }
mkdir -p "$1"
prefix=$(realpath "$1")
cd "$(dirname "$0")/.."
root=$PWD
triple=$(sed -n 's/^set(PAV_MINGW_TRIPLE \(.*\))$/\1/p' "$root/cmake/toolchain-mingw64.cmake")
sources=(xz-utils libzstd sqlite3)
recipe=$(sha256sum <"$root/packaging/windows_libraries.sh" | cut -d' ' -f1)
[[ -f $prefix/.complete && $(cat "$prefix/.complete") == "$recipe" ]] && exit 0
rm -f "$prefix/.complete"

missing=()
for tool in "$triple-gcc-posix" "$triple-ar" dpkg-source apt-get tclsh make gcc; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
  echo "SKIPPED: the Windows libraries need ${missing[*]}"
  exit 77
fi

work=$prefix/.work
rm -rf "$work"
mkdir -p "$work/apt/parts" "$work/apt/state/partial" "$work/apt/cache/archives/partial" \
  "$work/src" "$prefix/include" "$prefix/lib"
jobs=${PAV_WINDOWS_JOBS:-4}

# The source entries: this system's Debian entries of its own release, with
# deb-src for deb.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[[ -n $codename ]] || { echo "FAIL: /etc/os-release names no release"; exit 1; }
for file in /etc/apt/sources.list.d/*.sources; do
  [[ -f $file ]] || continue
  awk -v codename="$codename" 'BEGIN { RS = ""; ORS = "\n\n" }
    $0 ~ "(^|\n)Types:[^\n]*deb" && $0 ~ "(^|\n)Suites:[^\n]*[ \t]" codename "([ \t-]|\n|$)" {
      sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); print }' "$file" \
    >"$work/apt/parts/$(basename "$file")"
done
one_line=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [[ -f $file ]] && one_line+=("$file")
done
cat /dev/null "${one_line[@]}" |
  awk -v codename="$codename" '$1 == "deb" {
      for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/ && $i !~ /^[a-z-]+=/) break
      if ($(i + 1) == codename || index($(i + 1), codename "-") == 1) { $1 = "deb-src"; print }
    }' >"$work/apt/sources.list"
apt=(apt-get -q -o Dir::Etc::SourceList="$work/apt/sources.list"
  -o Dir::Etc::SourceParts="$work/apt/parts" -o Dir::State::Lists="$work/apt/state"
  -o Dir::Cache="$work/apt/cache" -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)")
"${apt[@]}" update >"$work/apt.log" 2>&1 ||
  { tail -n 20 "$work/apt.log"; echo "FAIL: apt-get update of the source entries"; exit 1; }

# Fetches and unpacks a source package into $work/src/NAME: its newest
# version that can be had (a security update's files may be missing where
# its index is not).
fetch_source() {
  local name=$1 version
  for version in $(apt-cache -o Dir::Etc::SourceList="$work/apt/sources.list" \
      -o Dir::Etc::SourceParts="$work/apt/parts" -o Dir::State::Lists="$work/apt/state" \
      -o Dir::Cache="$work/apt/cache" showsrc "$name" | sed -n 's/^Version: //p' |
      sort -u -r -V); do
    if (cd "$work/src" && "${apt[@]}" source --download-only "$name=$version") \
        >>"$work/apt.log" 2>&1; then
      dpkg-source -x "$work/src/${name}_${version#*:}.dsc" "$work/src/$name" \
        >>"$work/apt.log" 2>&1 || return 1
      echo "$name $version" >>"$work/versions"
      return 0
    fi
  done
  return 1
}

build_lzma() {
  local build=$work/build-xz
  mkdir -p "$build"
  (cd "$build" && "$work/src/xz-utils/configure" --host="$triple" --prefix="$prefix" \
     CC="$triple-gcc-posix" --disable-shared --enable-static --disable-xz --disable-xzdec \
     --disable-lzmadec --disable-lzmainfo --disable-lzma-links --disable-scripts \
     --disable-doc --disable-nls && make -j "$jobs" -C src/liblzma && make -C src/liblzma install)
}

build_zstd() {
  make -C "$work/src/libzstd/lib" -j "$jobs" libzstd.a CC="$triple-gcc-posix" AR="$triple-ar"
  cp "$work/src/libzstd/lib/libzstd.a" "$prefix/lib/"
  cp "$work/src/libzstd/lib"/{zstd.h,zstd_errors.h,zdict.h} "$prefix/include/"
}

# SQLite's one-file form (sqlite3.c) is made by its build on this machine,
# then compiled for Windows, both with the SQLITE_ options of Debian's own
# build (its parser depends on some of them).
build_sqlite() {
  local build=$work/build-sqlite options
  options=$(sed -n '/^export CFLAGS +=/,/[^\\]$/p' "$work/src/sqlite3/debian/rules" |
    grep -o -- '-DSQLITE_[A-Z0-9_]*\(=[^ \\]*\)\?' | tr '\n' ' ')
  [[ $options == *-DSQLITE_THREADSAFE=1* ]] || { echo "no SQLite options in debian/rules"; return 1; }
  echo "SQLite's options: $options"
  mkdir -p "$build"
  (cd "$build" && "$work/src/sqlite3/configure" --disable-tcl --disable-readline &&
     make sqlite3.c sqlite3.h OPTS="$options") || return 1
  # shellcheck disable=SC2086
  "$triple-gcc-posix" -O2 $options -c "$build/sqlite3.c" -o "$build/sqlite3.o"
  rm -f "$prefix/lib/libsqlite3.a"
  "$triple-ar" rcs "$prefix/lib/libsqlite3.a" "$build/sqlite3.o"
  cp "$build/sqlite3.h" "$work/src/sqlite3/src/sqlite3ext.h" "$prefix/include/"
}

rm -f "$work/versions"
for name in "${sources[@]}"; do
  fetch_source "$name" ||
    { tail -n 20 "$work/apt.log"; echo "FAIL: could not fetch Debian's source of $name"; exit 1; }
done
for library in lzma zstd sqlite; do
  if ! "build_$library" >"$work/$library.log" 2>&1; then
    tail -n 30 "$work/$library.log"
    echo "FAIL: the Windows build of $library"
    exit 1
  fi
done
cp "$work/versions" "$prefix/versions"
rm -rf "$work"
echo "$recipe" >"$prefix/.complete"
echo "built for Windows into $prefix: $(tr '\n' ' ' <"$prefix/versions")"
