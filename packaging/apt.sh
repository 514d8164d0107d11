# Debian's package tools as the build and the checks use them, sourced by
# the scripts that install or fetch packages: as root, or through sudo -n for
# another user; one at a time among this project's scripts (a lock file of
# their own), and waiting for the system's locks when another apt or dpkg
# runs, rather than failing.
#   pav_apt_missing PACKAGE...        prints the packages not installed
#   pav_apt_install PACKAGE...        installs those missing (lists updated once)
#   pav_apt_architectures ARCH...     adds the foreign architectures missing,
#                                     their lists updated once
#   pav_apt_get ARGUMENT...           apt-get itself, as root, waiting for locks
# Each returns apt's status; what apt says goes to standard error.

# How long a call waits for a lock another process holds, in seconds.
pav_apt_lock_wait=${PAV_APT_LOCK_WAIT:-900}

# Runs a command as root: itself for root, through sudo -n for another user
# (which fails at once where that user may not).
pav_as_root() {
  if [[ $(id -u) == 0 ]]; then "$@"; else sudo -n "$@"; fi
}

# True when this user may run commands as root without being asked.
pav_may_install() {
  [[ $(id -u) == 0 ]] || sudo -n true 2>/dev/null
}

# Runs a command holding this project's own apt lock, so that its scripts
# running at once take turns (dpkg --add-architecture and apt-get update
# cannot run side by side). The lock is the user's: another user's runs
# meet dpkg's own locks, which pav_apt_get waits for.
pav_apt_turn() {
  local lock=${TMPDIR:-/tmp}/pav-apt-$(id -u).lock
  (
    flock -w "$pav_apt_lock_wait" 9 || { echo "pav: waited in vain for $lock" >&2; exit 1; }
    "$@"
  ) 9>>"$lock"
}

# apt-get as root. dpkg's lock is waited for by apt itself; the lock of the
# package lists, which apt-get update takes and cannot wait for, by trying
# again while another process holds it.
pav_apt_get() {
  local deadline=$((SECONDS + pav_apt_lock_wait)) output status
  while :; do
    status=0
    output=$(pav_as_root env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout="$pav_apt_lock_wait" "$@" 2>&1) || status=$?
    if ((status != 0)) && ((SECONDS < deadline)) &&
       grep -q 'Could not get lock /var/lib/apt/lists/lock' <<<"$output"; then
      sleep 2
      continue
    fi
    [[ -z $output ]] || printf '%s\n' "$output" >&2
    return "$status"
  done
}

pav_apt_missing() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
      echo "$package"
  done
}

# Updates the lists, then installs what is missing, in one turn.
pav_apt_install_now() {
  pav_apt_get update -qq &&
    pav_apt_get install -y -qq --no-install-recommends "$@"
}

pav_apt_install() {
  local missing
  mapfile -t missing < <(pav_apt_missing "$@")
  ((${#missing[@]})) || return 0
  pav_apt_turn pav_apt_install_now "${missing[@]}"
}

# Adds each architecture dpkg does not know yet, then updates the lists once
# where an architecture has none yet (added now, or by an earlier run whose
# update failed).
pav_apt_architectures_now() {
  local arch update=0
  for arch in "$@"; do
    if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      pav_as_root dpkg --add-architecture "$arch" || return 1
    fi
    apt-cache show "libc6:$arch" >/dev/null 2>&1 || update=1
  done
  ((update == 0)) || pav_apt_get update -qq
}

pav_apt_architectures() {
  local native
  native=$(dpkg --print-architecture)
  local wanted=() arch
  for arch in "$@"; do [[ $arch == "$native" ]] || wanted+=("$arch"); done
  ((${#wanted[@]})) || return 0
  pav_apt_turn pav_apt_architectures_now "${wanted[@]}"
}
