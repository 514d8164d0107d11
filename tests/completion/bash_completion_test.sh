#!/usr/bin/env bash
# Drives the bash completion of pav and pav-export as the shell does, through
# COMP_WORDS and COMP_CWORD, in a folder of known files, and checks what each
# command line is offered.
# Usage: bash_completion_test.sh COMPLETION_DIR
set -uo pipefail
completion_dir=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch a.log 'b c.log' notes.txt pav.dat old.dat d.log.1.gz e.log.xz f.zst g.tar
mkdir sub

# shellcheck source=/dev/null
source "$completion_dir/pav.bash" || exit 1
# shellcheck source=/dev/null
source "$completion_dir/pav-export.bash" || exit 1

status=0
# check FUNCTION EXPECTED WORD...: the words of the line, the last one being
# completed; EXPECTED is what is offered, sorted and joined by "|".
check() {
  local function=$1 expected=$2
  shift 2
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "$function"
  local offered
  offered=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd '|')
  if [[ $offered != "$expected" ]]; then
    echo "FAIL: '$*' offers '$offered', expected '$expected'"
    status=1
  fi
}

# pav: the switches first, then the log's name, logs and folders first.
check _pav '--help|--version|-l'   pav ''
check _pav '--version'             pav --v
check _pav '-|a.log|b c.log|d.log.1.gz|e.log.xz|f.zst|sub' pav -l ''
check _pav 'd.log.1.gz'           pav -l d
check _pav 'a.log'                 pav -L a
check _pav 'b c.log'               pav /l b
check _pav 'notes.txt'             pav -log n
check _pav '-'                     pav -l -
check _pav ''                      pav -l x.log ''
check _pav ''                      pav notes.txt ''
check _pav ''                      pav --help ''

# pav-export: options, format names (also after "=" as one word or three), and
# .dat files first for the data file.
check _pav_export '--format|--from'            pav-export --f
check _pav_export '--format'                   pav-export --fo
check _pav_export '--into'                     pav-export --i
check _pav_export '-|--date|--format|--from|--help|--into|--log|--nodelist|--output|--quiet|--to|--version|-V|-f|-h|-o|-q' pav-export -
check _pav_export '--log'                      pav-export --l
check _pav_export 'notes.txt'                  pav-export --log n
check _pav_export '--nodelist'                 pav-export --n
check _pav_export '--nodelist=notes.txt'       pav-export --nodelist=n
check _pav_export 'notes.txt'                  pav-export --nodelist n
check _pav_export 'csv|html|json|jsonl'        pav-export --format ''
check _pav_export 'json|jsonl'                 pav-export --format j
check _pav_export 'html'                       pav-export -f h
check _pav_export 'json|jsonl'                 pav-export --format = j
check _pav_export 'csv|html|json|jsonl'        pav-export --format =
check _pav_export '--format=json|--format=jsonl' pav-export --format=j
check _pav_export 'notes.txt'                  pav-export -o n
check _pav_export '--output=notes.txt'         pav-export --output=n
check _pav_export '-|old.dat|pav.dat|sub'      pav-export ''
check _pav_export 'pav.dat'                    pav-export --format json p
check _pav_export 'notes.txt'                  pav-export n

# The functions are registered for the programs' names.
[[ $(complete -p pav) == "complete -F _pav pav" ]] || { echo "FAIL: $(complete -p pav)"; status=1; }
[[ $(complete -p pav-export) == "complete -F _pav_export pav-export" ]] ||
  { echo "FAIL: $(complete -p pav-export)"; status=1; }
exit $status
