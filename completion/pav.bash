# bash completion for pav: the log switch first, then the log's name: the
# .log files and folders here, or every file when no log matches, and "-" for
# standard input.

# Sets COMPREPLY to the files whose names begin with $1 and match the pattern
# $2, with the folders to walk into; to every such file when none matches.
_pav_preferred_files() {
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
  # Quote blanks and mark folders, when called by the shell's completion.
  compopt -o filenames 2>/dev/null || true
}

_pav() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  if ((COMP_CWORD == 1)); then
    mapfile -t COMPREPLY < <(compgen -W '-l --help --version' -- "$cur")
  elif ((COMP_CWORD == 2)) && [[ ${COMP_WORDS[1]} == [-/][lL]* ]]; then
    _pav_preferred_files "$cur" '*.log'
    [[ -n $cur && $cur != - ]] || COMPREPLY+=(-)
  fi
}
complete -F _pav pav
