#!/usr/bin/env bash
# Every manual page renders without a single groff warning, with and without
# the table preprocessor, and has the sections a reader looks for.
set -euo pipefail
status=0
for page in "$@"; do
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
