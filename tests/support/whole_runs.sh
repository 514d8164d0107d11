# Whole runs of pav and pav-export, for the checks that compare a build for
# another system with this machine's build file by file (sourced by
# tests/cross/cross_check.sh and tests/windows/windows_check.sh).

# compressed_logs FOLDER LOG...: each LOG compressed by gzip, xz and zstd
# into FOLDER (made anew), whole as NAME.gz (.xz, .zst) and cut short of its
# last 9 bytes as NAME-cut.log.gz: a read error after the calls before it.
compressed_logs() {
  local folder=$1 format tool suffix log name
  shift
  rm -rf "$folder"
  mkdir -p "$folder"
  for format in "gzip -n:gz" "xz -T0:xz" "zstd -q:zst"; do
    tool=${format%:*} suffix=${format##*:}
    for log in "$@"; do
      name=$folder/$(basename "$log").$suffix
      $tool -c <"$log" >"$name"
      head -c $(($(stat -c %s "$name") - 9)) "$name" >"${name%.log.*}-cut.log.$suffix"
    done
  done
}

# run_log_case FOLDER LOG PAV EXPORT [LAUNCHER...]: pav on LOG in a fresh
# FOLDER, then pav-export in each format on the pav.dat it wrote, its time
# set to one fixed moment. The words
# after EXPORT start each program: an emulator, or nothing for this machine's
# build. A LOG written "|FILE" is piped in; PAV_STDIN=1 gives it on standard
# input (-l -).
run_log_case() {
  local folder=$1 log=$2 pav=$3 export=$4
  shift 4
  mkdir -p "$folder"
  (
    cd "$folder"
    status=0
    if [[ $log == "|"* ]]; then
      cat "${log#|}" | "$@" "$pav" -l - >pav.stdout 2>pav.stderr || status=$?
    elif [[ ${PAV_STDIN:-} == 1 ]]; then
      "$@" "$pav" -l - <"$log" >pav.stdout 2>pav.stderr || status=$?
    else
      "$@" "$pav" -l "$log" >pav.stdout 2>pav.stderr || status=$?
    fi
    echo "$status" >pav.status
    # The page dates pav.dat by its time: one time, whenever each build ran.
    [[ ! -f pav.dat ]] || { touch -d '2027-06-15 12:00' pav.dat &&
                            run_export_formats pav.dat "$export" "$@"; }
  )
}

# run_export_formats DAT EXPORT [LAUNCHER...]: pav-export in each format on
# DAT, in the current folder (JSON Lines with the option after the file).
# PAV_EXPORT_PIPED=1 also writes each format to standard output, for a
# system where that is a mode of its own.
run_export_formats() {
  local dat=$1 export=$2
  shift 2
  local format status
  for format in csv json html; do
    status=0
    "$@" "$export" "--format=$format" -o "export.$format" "$dat" \
      >"export-$format.stdout" 2>"export-$format.stderr" || status=$?
    echo "$status" >"export-$format.status"
    if [[ ${PAV_EXPORT_PIPED:-} == 1 ]]; then
      "$@" "$export" "--format=$format" "$dat" >"export-$format.piped" 2>&1 || true
    fi
  done
  # JSON Lines with the option after the file, as GNU tools take it.
  status=0
  "$@" "$export" "$dat" -o export.jsonl >export-jsonl.stdout 2>export-jsonl.stderr || status=$?
  echo "$status" >export-jsonl.status
}
