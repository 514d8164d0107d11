# Whole runs of pav and pav-export, for the checks that compare a build for
# another system with this machine's build file by file (sourced by
# tests/cross/cross_check.sh and tests/windows/windows_check.sh).

# run_log_case FOLDER LOG PAV EXPORT [LAUNCHER...]: pav on LOG in a fresh
# FOLDER, then pav-export in each format on the pav.dat it wrote. The words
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
    [[ ! -f pav.dat ]] || run_export_formats pav.dat "$export" "$@"
  )
}

# run_export_formats DAT EXPORT [LAUNCHER...]: pav-export in each format on
# DAT, in the current folder. PAV_EXPORT_PIPED=1 also writes each format to
# standard output, for a system where that is a mode of its own.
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
}
