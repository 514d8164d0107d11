#!/usr/bin/env bash
# Builds the Debian package of every board from the source package in
# debian/, with `dpkg-buildpackage -b` (`-a ARCH` and Debian's cross
# compilers for the boards other than this machine; the source package too
# for this machine's), all at once, and checks each: `lintian --pedantic`
# gives no error and no warning, `dpkg-deb -c` lists the programs, manual
# pages, documents and completions, the same files for every board, and the
# packaged pav, run from the unpacked package (under qemu-user for another
# board), says its version.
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
for tool in dpkg-buildpackage dh lintian; do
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
  # The boards' packages are built with the cross compilers alone, without
  # the boards' libraries for compressed logs.
  local kind=(-b -a "$arch" -Ppkg.pav.plain)
  [[ $arch != "$native" ]] || kind=()
  copy_tree "$source"
  (cd "$source" && DEB_BUILD_OPTIONS="noautodbgsym parallel=$jobs" \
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
    run=("$(emulator_of "$arch")" -L "/usr/$(triple_of "$arch")")
  fi
  said=$("${run[@]}" "$unpacked/usr/bin/pav" --version 2>&1) || true
  [[ $said == "pav (Tallimor) $version" ]] || fail "the packaged pav for $arch says: $said"
  echo "$(basename "$deb"): $(grep -c . <<<"$listing") entries, $(dpkg-deb -f "$deb" Depends)"
done
echo "packages for ${architectures[*]} built in $built s, checked in $((SECONDS - started - built)) s"
