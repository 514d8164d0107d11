# bash completion for pav: the log switch first, then the log's name: the
# .log files, the compressed logs (.gz, .xz, .zst) and folders here, or every
# file when no log matches, and "-" for standard input.

# Sets COMPREPLY to the files whose names begin with $1 and match one of the
# patterns behind it, with the folders to walk into; to every such file when
# none matches.
_pav_preferred_files() {
  local cur=$1 pattern
  shift
  local -a files=() folders
  for pattern in "$@"; do
    mapfile -t -O "${#files[@]}" files < <(compgen -f -X "!$pattern" -- "$cur")
  done
  if ((${#files[@]})); then
    mapfile -t folders < <(compgen -d -- "$cur")
    files+=("${folders[@]}")
  else
    mapfile -t files < <(compgen -f -- "$cur")
  fi
  COMPREPLY=("${files[@]}")
  # Quote blanks and mark folders, when called by the shell's completion.
  compopt -o filenames 2>/dev/null || true
}

_pav() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  if ((COMP_CWORD == 1)); then
    mapfile -t COMPREPLY < <(compgen -W '-l --help --version' -- "$cur")
  elif ((COMP_CWORD == 2)) && [[ ${COMP_WORDS[1]} == [-/][lL]* ]]; then
    _pav_preferred_files "$cur" '*.log' '*.gz' '*.xz' '*.zst'
    [[ -n $cur && $cur != - ]] || COMPREPLY+=(-)
  fi
}
complete -F _pav pav
