#!/usr/bin/env bash
# The zsh and fish completion files parse in their shells (zsh -n, fish -n);
# zsh, driven in a pseudo-terminal, offers pav-export's data files after two
# of them; and zsh finds pav-export's completion installed under ~/.local
# with the README's fpath line. Exits 77, skipped, when neither shell is
# installed.
# Usage: shells_parse_test.sh COMPLETION_DIR [README]
set -uo pipefail
dir=$1 readme=${2:-}
status=0 checked=0
if command -v zsh >/dev/null; then
  for file in "$dir/_pav" "$dir/_pav-export"; do
    zsh -n "$file" || { echo "FAIL: zsh -n $file"; status=1; }
    head -1 "$file" | grep -q '^#compdef ' || { echo "FAIL: $file lacks its #compdef line"; status=1; }
  done
  # Tab twice after two data files lists the files a third may be.
  files=$(mktemp -d)
  touch "$files/a.dat" "$files/b.dat" "$files/c.dat" "$files/notes.txt"
  listed=$(zsh -f -c '
    zmodload zsh/zpty
    zpty z "TERM=dumb zsh -f -i"
    zpty -w z "PROMPT=\"> \"; fpath=($1 \$fpath); autoload -Uz compinit; compinit -u -D; cd $2"
    zpty -w -n z $'"'"'pav-export a.dat b.dat \t\t'"'"'
    out=
    for try in {1..100}; do
      while zpty -r -t z chunk; do out+=$chunk; done
      [[ $out == *c.dat* ]] && break
      sleep 0.1
    done
    zpty -d z
    print -r -- "$out"' zsh "$dir" "$files" 2>&1)
  [[ $listed == *a.dat*b.dat*c.dat* && $listed != *notes.txt* ]] ||
    { echo "FAIL: zsh does not offer a third data file: $listed"; status=1; }
  rm -rf "$files"
  if [[ -n $readme ]]; then
    home=$(mktemp -d)
    mkdir -p "$home/.local/share/zsh/vendor-completions"
    cp "$dir/_pav" "$dir/_pav-export" "$home/.local/share/zsh/vendor-completions/"
    line=$(grep -m1 -E '^    fpath=' "$readme" | sed 's/^    //')
    found=$(HOME=$home zsh -f -c "$line; autoload -Uz compinit; compinit -u -d $home/.zcompdump;
      print -r -- \$_comps[pav-export]" 2>&1)
    [[ $found == _pav-export ]] ||
      { echo "FAIL: zsh with the README's line '$line' finds no completion: $found"; status=1; }
    rm -rf "$home"
  fi
  checked=1
else
  echo "zsh is not installed: its completion is not checked"
fi
if command -v fish >/dev/null; then
  for file in "$dir/pav.fish" "$dir/pav-export.fish"; do
    fish -n "$file" || { echo "FAIL: fish -n $file"; status=1; }
  done
  checked=1
else
  echo "fish is not installed: its completion is not checked"
fi
((checked)) || exit 77
exit $status
