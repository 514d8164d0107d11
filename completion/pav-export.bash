# bash completion for pav-export: its options, the names of the formats, the
# history to add to (.db files first), any file for the output and the
# nodelists, and the files to read (.dat files and folders here, or every
# file when none matches, and "-" for standard input).

# Sets COMPREPLY to the files whose names begin with $1 and match the pattern
# $2, with the folders to walk into; to every such file when none matches.
_pav_export_preferred_files() {
  local cur=$1 pattern=$2
  local -a files folders
  mapfile -t files < <(compgen -f -X "!$pattern" -- "$cur")
  if ((${#files[@]})); then
    mapfile -t folders < <(compgen -d -- "$cur")
    files+=("${folders[@]}")
  else
    mapfile -t files < <(compgen -f -- "$cur")
  fi
  COMPREPLY=("${files[@]}")
  compopt -o filenames 2>/dev/null || true
}

_pav_export() {
  local cur=${COMP_WORDS[COMP_CWORD]} option=
  ((COMP_CWORD < 1)) || option=${COMP_WORDS[COMP_CWORD - 1]}
  # "--format=js" reaches the function as "--format", "=", "js" when "=" breaks
  # words, as it does by default, and as one word otherwise.
  if [[ $option == = ]] && ((COMP_CWORD >= 2)); then
    option=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == = ]] && ((COMP_CWORD >= 1)); then
    cur=
  fi
  local prefix=
  if [[ $cur == --*=* ]]; then
    option=${cur%%=*} prefix=${cur%%=*}= cur=${cur#*=}
  fi
  COMPREPLY=()
  case $option in
    -f | --format)
      mapfile -t COMPREPLY < <(compgen -P "$prefix" -W 'csv json jsonl html' -- "$cur")
      return ;;
    -o | --output | --nodelist | --log)
      mapfile -t COMPREPLY < <(compgen -P "$prefix" -f -- "$cur")
      compopt -o filenames 2>/dev/null || true
      return ;;
    --into)
      _pav_export_preferred_files "$cur" '*.db'
      return ;;
    --date | --from | --to)
      return ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-f --format -o --output --into --date --log -q --quiet --from --to --nodelist -h --help -V --version' -- "$cur")
    [[ $cur != - ]] || COMPREPLY+=(-)
    return
  fi
  _pav_export_preferred_files "$cur" '*.dat'
  [[ -n $cur ]] || COMPREPLY+=(-)
}
complete -F _pav_export pav-export
