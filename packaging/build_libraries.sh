#!/usr/bin/env bash
# The libraries the build uses where it finds them: the Build-Depends of
# debian/control that its plain profile leaves out (ISA-L and zlib for gzip,
# liblzma, libzstd, SQLite for the history). With no argument, installs those
# missing on Debian or Ubuntu, as root or through sudo -n; where this user may
# not install, or the system has no apt, it says so in one line and ends with
# status 0, so that the build goes on with what it finds (its configure then
# names what is left out and the line that installs it).
# Usage: packaging/build_libraries.sh [--list]
#   --list   prints the libraries' packages, one a line, and installs nothing
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# The packages of the Build-Depends field marked <!pkg.pav.plain>.
libraries() {
  sed -n '/^Build-Depends:/,/^[^ ]/p' "$root/debian/control" | sed '$d' |
    sed 's/^Build-Depends://' | tr ',' '\n' | grep -F '<!pkg.pav.plain>' |
    awk '{print $1}'
}

if [[ ${1:-} == --list ]]; then
  libraries
  exit 0
fi
(($# == 0)) || { echo "usage: packaging/build_libraries.sh [--list]" >&2; exit 2; }

mapfile -t wanted < <(libraries)
command -v dpkg-query >/dev/null && command -v apt-get >/dev/null || {
  echo "pav: no apt here; the build uses the libraries it finds (${wanted[*]} on Debian)"
  exit 0
}
source "$root/packaging/apt.sh"
mapfile -t missing < <(pav_apt_missing "${wanted[@]}")
((${#missing[@]})) || exit 0
if ! pav_may_install; then
  echo "pav: not installing ${missing[*]} (that needs root or sudo); the build leaves out what needs them"
  exit 0
fi
echo "pav: installing the build's libraries: ${missing[*]}"
log=$(mktemp "${TMPDIR:-/tmp}/pav-apt.XXXXXX")
if pav_apt_install "${missing[@]}" 2>"$log"; then
  rm -f "$log"
else
  tail -n 5 "$log"
  echo "pav: could not install ${missing[*]} (see $log); the build leaves out what needs them"
fi
