#!/usr/bin/env bash
# Builds the Debian package of every board from the source package in
# debian/, with `dpkg-buildpackage -b` (`-a ARCH` and Debian's cross
# compilers for the boards other than this machine; the source package too
# for this machine's), all at once, and checks each: `lintian --pedantic`
# gives no error and no warning, `dpkg-deb -c` lists the programs, manual
# pages, documents and completions, the same files for every board, and the
# packaged pav, run from the unpacked package (under qemu-user for another
# board), says its version and gives this machine's package's outputs on a
# gzip'd, an xz'd and a zstd'd log, whole and cut. Every package links the
# libraries of compressed logs shared, and depends on them as dpkg-shlibdeps
# works out; another board's are Debian's packages for its architecture,
# fetched with apt-get download and unpacked (nothing is installed for it),
# kept in OUTDIR/board-libraries.
# Usage: packaging/debs.sh OUTDIR [ARCH...]   (default: amd64 arm64 armhf s390x)
# OUTDIR receives pav_VERSION_ARCH.deb and its .changes and .buildinfo, and
# the source package pav_VERSION.dsc and .tar.xz.
# Exit status: 0 built and checked, 1 a build or check failed, 77 a tool or a
# cross compiler is missing (nothing was built).
set -euo pipefail
(($#)) || { echo "usage: packaging/debs.sh OUTDIR [ARCH...]" >&2; exit 1; }
mkdir -p "$1"
outdir=$(realpath "$1")
shift
cd "$(dirname "$0")/.."
root=$PWD
architectures=("$@")
((${#architectures[@]})) || architectures=(amd64 arm64 armhf s390x)
native=$(dpkg --print-architecture)
started=$SECONDS

triple_of() { dpkg-architecture -a "$1" -qDEB_HOST_GNU_TYPE 2>/dev/null; }
# The emulator for a board: qemu-user's, or qemu-user-static's.
emulator_of() {
  local name
  name=qemu-$(dpkg-architecture -a "$1" -qDEB_HOST_GNU_CPU 2>/dev/null)
  command -v "$name" || command -v "$name-static"
}

missing=()
for tool in dpkg-buildpackage dh lintian gzip xz zstd; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
for arch in "${architectures[@]}"; do
  [[ $arch == "$native" ]] && continue
  command -v "$(triple_of "$arch")-g++" >/dev/null || missing+=("g++-$(triple_of "$arch")")
  emulator_of "$arch" >/dev/null || missing+=("qemu-user")
done
if ((${#missing[@]})); then
  echo "SKIPPED: the packages need ${missing[*]}"
  exit 77
fi

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
work=$(mktemp -d "${TMPDIR:-/tmp}/pav-debs.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The libraries each board's package links, from Debian's packages for the
# board's architecture: the -dev packages and their libraries. ISA-L
# inflates gzip on arm64, as on amd64, where it has code of its own for the
# processor; zlib does on the others (and is linked beside ISA-L, as on
# amd64). SQLite is for pav-export's history.
board_libraries_of() {
  local names=(zlib1g-dev zlib1g liblzma-dev liblzma5 libzstd-dev libzstd1
    libsqlite3-dev libsqlite3-0)
  [[ $1 != arm64 ]] || names+=(libisal-dev libisal2)
  echo "${names[@]}"
}
# The board's C and C++ libraries, whose symbols files give the versions its
# programs need (the cross compilers' own packages give none).
board_runtime=(libc6 libgcc-s1 libstdc++6)

source "$root/packaging/apt.sh"
# Fetches a board's packages with apt-get download (the architecture added to
# dpkg's where missing; nothing is installed) into $libraries/ARCH, once:
# root/ holds the libraries and their -dev packages unpacked together, which
# the build searches as the board's own (the absolute links of the -dev
# packages made to point inside it), and packages/NAME/ each library package
# with its control files, where dpkg-shlibdeps finds the library and its
# symbols file.
fetch_board_libraries() {
  local arch=$1 folder=$libraries/$1 package wanted=()
  [[ -f $folder/.complete ]] && return 0
  pav_apt_architectures "$arch" || return 1
  rm -rf "$folder"
  mkdir -p "$folder/debs" "$folder/root" "$folder/packages"
  for package in $(board_libraries_of "$arch") "${board_runtime[@]}"; do
    wanted+=("$package:$arch")
  done
  if ! (cd "$folder/debs" && apt-get download "${wanted[@]}" >/dev/null 2>&1); then
    pav_apt_turn pav_apt_get update -qq || return 1
    (cd "$folder/debs" && apt-get download "${wanted[@]}" >/dev/null) || return 1
  fi
  for package in "$folder"/debs/*.deb; do
    local name
    name=$(dpkg-deb -f "$package" Package)
    dpkg-deb -R "$package" "$folder/packages/$name"
    if [[ " ${board_runtime[*]} " != *" $name "* ]]; then
      dpkg-deb -x "$package" "$folder/root"
    fi
  done
  local link target
  while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    [[ $target != /* ]] || ln -sfnr "$folder/root$target" "$link"
  done < <(find "$folder/root" -type l -print0)
  touch "$folder/.complete"
}
libraries=${PAV_BOARD_LIBRARIES_DIR:-$outdir/board-libraries}
for arch in "${architectures[@]}"; do
  [[ $arch == "$native" ]] && continue
  fetch_board_libraries "$arch" ||
    { echo "FAIL: could not fetch the $arch libraries ($(board_libraries_of "$arch"))"; exit 1; }
done
# The builds share the machine.
jobs=$(((($(nproc) + ${#architectures[@]} - 1) / ${#architectures[@]})))

# The files a fresh clone has: tracked and new ones, without build output.
copy_tree() {
  mkdir -p "$1"
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -z --cached --others --exclude-standard |
      (cd "$root" && tar --null --no-recursion --ignore-failed-read -cf - -T - 2>/dev/null) |
      tar -xf - -C "$1"
  else
    tar -C "$root" --exclude=./build --exclude='./obj-*' -cf - . | tar -xf - -C "$1"
  fi
}

# One board's package, built in a copy of its own; the files land in $work/ARCH.
build_package() {
  local arch=$1 source=$work/$1/pav-$version
  # A board's package is built with the cross compilers and the board's
  # libraries fetched above, not installed, so its build dependencies are
  # not checked against dpkg's (-d).
  local kind=(-b -d -a "$arch") board=("PAV_BOARD_LIBRARIES=$libraries/$arch")
  [[ $arch != "$native" ]] || kind=() board=()
  copy_tree "$source"
  (cd "$source" && env "${board[@]}" DEB_BUILD_OPTIONS="noautodbgsym parallel=$jobs" \
    dpkg-buildpackage -us -uc "${kind[@]}")
}

declare -A pids=()
for arch in "${architectures[@]}"; do
  build_package "$arch" >"$work/$arch.log" 2>&1 &
  pids[$arch]=$!
done
failed=0
for arch in "${architectures[@]}"; do
  if ! wait "${pids[$arch]}"; then
    echo "FAIL: the $arch package; the end of its build log:"
    tail -n 30 "$work/$arch.log"
    failed=1
  fi
done
((failed == 0)) || exit 1
built=$((SECONDS - started))

changes=()
for arch in "${architectures[@]}"; do
  cp "$work/$arch"/pav_"$version"_"$arch".{deb,changes,buildinfo} "$outdir/"
  [[ $arch != "$native" ]] || cp "$work/$arch"/pav_"$version".{dsc,tar.xz} "$outdir/"
  changes+=("$outdir/pav_${version}_$arch.changes")
done

fail() { echo "FAIL: $*"; exit 1; }
tags=$(lintian --pedantic -I "${changes[@]}" 2>&1 | grep -v 'running with root privileges' || true)
[[ -z $tags ]] || echo "$tags"
if grep -E '^[EW]: ' <<<"$tags"; then fail "lintian gives errors or warnings"; fi

# The ELF machine readelf names for each board's programs.
declare -A machine=([amd64]=X86-64 [arm64]=AArch64 [armhf]=ARM [s390x]=S/390)
required=(usr/bin/pav usr/bin/pav-export usr/share/man/man1/pav.1.gz
  usr/share/man/man1/pav-export.1.gz usr/share/doc/pav/copyright usr/share/doc/pav/changelog.gz
  usr/share/bash-completion/completions/pav usr/share/zsh/vendor-completions/_pav
  usr/share/fish/vendor_completions.d/pav.fish)
# The sample log compressed in each format, whole and cut short of its last
# bytes (a read error after the calls before it).
source "$root/tests/support/whole_runs.sh"
compressed_logs "$work/compressed" "$root/examples/sample.log"
# run_compressed FOLDER PAV [LAUNCHER...]: PAV on each compressed log, in a
# folder of its own: standard output and error, exit status, pav.dat and
# PAV.DLY.
run_compressed() {
  local folder=$1 pav=$2 log
  shift 2
  for log in "$work"/compressed/*; do
    mkdir -p "$folder/$(basename "$log")"
    (cd "$folder/$(basename "$log")" && status=0 &&
      { "$@" "$pav" -l "$log" >pav.stdout 2>pav.stderr || status=$?; } &&
      echo "$status" >pav.status)
  done
}

# run_history FOLDER EXPORT [LAUNCHER...]: EXPORT adds the pav.dat of the
# whole gzip'd log's run to a new history twice (the second time nothing is
# new), then reads the history back as CSV: what each call says and its
# status. The database's own bytes are left out of the comparison.
run_history() {
  local folder=$1 export=$2 call
  shift 2
  mkdir -p "$folder/history"
  cp "$folder/sample.log.gz/pav.dat" "$folder/history/pav.dat"
  for call in 1 2; do
    (cd "$folder/history" && status=0 &&
      { "$@" "$export" --into=history.db --date=2027-01-01 pav.dat >"into-$call.stdout" \
          2>"into-$call.stderr" || status=$?; } && echo "$status" >"into-$call.status")
  done
  (cd "$folder/history" && status=0 &&
    { "$@" "$export" history.db >read.csv 2>read.stderr || status=$?; } &&
    echo "$status" >read.status && rm -f history.db)
}

first_listing=
for arch in "${architectures[@]}"; do
  deb=$outdir/pav_${version}_$arch.deb
  [[ $(dpkg-deb -f "$deb" Architecture) == "$arch" ]] || fail "$deb: $(dpkg-deb -f "$deb" Architecture)"
  listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sort)
  for file in "${required[@]}"; do
    grep -qx "./$file" <<<"$listing" || fail "$deb lacks $file"
  done
  if [[ -z $first_listing ]]; then
    first_listing=$listing
  elif [[ $listing != "$first_listing" ]]; then
    fail "$deb holds other files than pav_${version}_${architectures[0]}.deb:
$(diff <(echo "$first_listing") <(echo "$listing"))"
  fi
  unpacked=$work/$arch/unpacked
  dpkg-deb -x "$deb" "$unpacked"
  expected=${machine[$arch]:-}
  [[ -z $expected ]] || readelf -h "$unpacked/usr/bin/pav" | grep -q "Machine: .*$expected" ||
    fail "$deb: pav is not built for $arch"
  run=()
  if [[ $arch != "$native" ]]; then
    # The board's C library from its cross compiler's, the others fetched.
    triple=$(triple_of "$arch")
    run=("$(emulator_of "$arch")" -L "/usr/$triple" -E
      "LD_LIBRARY_PATH=$libraries/$arch/root/lib/$triple:$libraries/$arch/root/usr/lib/$triple")
  fi
  said=$("${run[@]}" "$unpacked/usr/bin/pav" --version 2>&1) || true
  [[ $said == "pav (Tallimor) $version" ]] || fail "the packaged pav for $arch says: $said"
  run_compressed "$work/runs/$arch" "$unpacked/usr/bin/pav" "${run[@]}"
  run_history "$work/runs/$arch" "$unpacked/usr/bin/pav-export" "${run[@]}"
  # Each library the programs link is named with the version they need, as
  # its symbols file tells dpkg-shlibdeps.
  unversioned=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//' | grep -v '(' || true)
  [[ -z $unversioned ]] || fail "$deb depends on $(echo $unversioned) without a version"
  echo "$(basename "$deb"): $(grep -c . <<<"$listing") entries, $(dpkg-deb -f "$deb" Depends)"
done
# Every board's packaged pav reads each format as this machine's does; this
# machine's reads the whole logs (status 0) and fails on the cut ones (3).
if [[ " ${architectures[*]} " == *" $native "* ]]; then
  history=$work/runs/$native/history
  [[ $(cat "$history"/{into-1,into-2,read}.status) == $'0\n0\n0' ]] ||
    fail "the $native package's pav-export keeps no history: $(cat "$history"/*.stderr)"
  grep -q ' 0 of .* new; .* (dated 2027-01-01 by --date)$' "$history/into-2.stderr" ||
    fail "the $native package's pav-export adds a history twice: $(cat "$history/into-2.stderr")"
  for log in "$work"/compressed/*; do
    expected=0
    [[ $(basename "$log") != *-cut.* ]] || expected=3
    [[ $(cat "$work/runs/$native/$(basename "$log")/pav.status") == "$expected" ]] ||
      fail "the $native package's pav on $(basename "$log"): status" \
        "$(cat "$work/runs/$native/$(basename "$log")/pav.status"), not $expected"
  done
  for arch in "${architectures[@]}"; do
    [[ $arch != "$native" ]] || continue
    diff -r "$work/runs/$native" "$work/runs/$arch" >"$work/$arch.diff" ||
      fail "the $arch package's pav reads the compressed logs otherwise than the $native one's:
$(head -n 20 "$work/$arch.diff")"
  done
  echo "compressed logs: each package's pav gives the $native package's outputs on" \
    "$(find "$work/compressed" -type f | wc -l) logs (gzip, xz, zstd; whole and cut)," \
    "and its pav-export the same history"
fi
echo "packages for ${architectures[*]} built in $built s, checked in $((SECONDS - started - built)) s"
