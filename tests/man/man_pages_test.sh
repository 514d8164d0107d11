#!/usr/bin/env bash
# Every manual page renders without a single groff warning, with and without
# the table preprocessor, has the sections a reader looks for, and has no
# words run together by a font macro that alternates (.BR, .BI, ...): its
# arguments are set without a space between them, so ".BR \-\-help ), or an"
# reads "--help),oran"; a phrase that goes on in one font is one quoted
# argument.
set -euo pipefail
status=0

# Prints each line of an alternating font macro where one argument ends in a
# letter or digit and the next begins with one (escapes read as the
# characters they stand for).
run_together() {
  awk '
    function plain(word) {
      gsub(/\\\(../, "~", word); gsub(/\\\[[^]]*\]/, "~", word)
      gsub(/\\f[BIRP]/, "", word); gsub(/\\[-&]/, "-", word)
      return word
    }
    /^\.(BR|BI|IB|IR|RB|RI)[ \t]/ {
      line = substr($0, 5); n = 0
      while (1) {
        sub(/^[ \t]+/, "", line)
        if (line == "") break
        if (substr(line, 1, 1) == "\"") {
          end = index(substr(line, 2), "\"")
          if (end == 0) { word = substr(line, 2); line = "" }
          else { word = substr(line, 2, end - 1); line = substr(line, end + 2) }
        } else {
          match(line, /^[^ \t]+/); word = substr(line, 1, RLENGTH)
          line = substr(line, RLENGTH + 1)
        }
        args[++n] = plain(word)
      }
      for (i = 1; i < n; i++) {
        if (args[i] ~ /[A-Za-z0-9]$/ && args[i + 1] ~ /^[A-Za-z0-9]/) {
          printf "line %d: %s\n", FNR, $0
          break
        }
      }
    }' "$1"
}

for page in "$@"; do
  joined=$(run_together "$page")
  if [[ -n $joined ]]; then
    echo "FAIL: $page runs words together in an alternating font macro:"; echo "$joined"; status=1
  fi
  for flags in "-ww -z -man" "-t -ww -z -man"; do
    # shellcheck disable=SC2086
    warnings=$(groff $flags "$page" 2>&1)
    if [[ -n $warnings ]]; then
      echo "FAIL: groff $flags $page warns:"; echo "$warnings"; status=1
    fi
  done
  text=$(groff -t -man -Tutf8 "$page" 2>/dev/null | sed 's/.\x08//g')
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    if ! grep -q "^$section\$" <<<"$text"; then
      echo "FAIL: $page has no $section section"; status=1
    fi
  done
done
exit $status
