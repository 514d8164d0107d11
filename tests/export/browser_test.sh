#!/usr/bin/env bash
# The web page rendered by a real headless browser: the totals and node rows
# read back from the rendered DOM must agree with the CSV of the same pav.dat,
# the page must fetch nothing, and a screenshot must come out.
# Usage: browser_test.sh BIN_DIR EXAMPLES_DIR
set -euo pipefail
bin=$1 examples=$2
browser=${PAV_BROWSER:-$(command -v chromium-headless-shell || command -v chromium || true)}
if [[ -z $browser ]]; then
  [[ ${CI:-} == true ]] && { echo "FAIL: no headless browser on CI"; exit 1; }
  echo "SKIPPED: no browser (Debian package chromium-headless-shell)"; exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync "--user-data-dir=$work/profile")
# The browser's own sandbox refuses to start as root; users are never root.
[[ $(id -u) != 0 ]] || flags+=(--no-sandbox)

(cd "$work" && "$bin/pav" -l "$examples/sample.log" >/dev/null)
"$bin/pav-export" -o "$work/calls.html" "$work/pav.dat"
"$bin/pav-export" -o "$work/calls.csv" "$work/pav.dat"
! grep -Eiq '<script|<link|src=|url\(|@import|https?:' "$work/calls.html" ||
  fail "the page refers to something outside itself"

"$browser" "${flags[@]}" --dump-dom "file://$work/calls.html" >"$work/dom.html" 2>"$work/browser.log" ||
  { cat "$work/browser.log"; fail "the browser did not render the page"; }
"$browser" "${flags[@]}" --window-size=900,1300 --screenshot="$work/page.png" \
  "file://$work/calls.html" >>"$work/browser.log" 2>&1
[[ $(stat -c %s "$work/page.png" 2>/dev/null || echo 0) -gt 10000 ]] || fail "no screenshot"

python3 -I - "$work/dom.html" "$work/calls.csv" <<'PY'
import csv, sys
from collections import defaultdict
from html.parser import HTMLParser

class Tables(HTMLParser):
    """Rows of the tables with an id: per row, its attributes and its cells."""
    def __init__(self):
        super().__init__()
        self.tables, self.table, self.row, self.cell = {}, None, None, None
    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "table" and "id" in attrs:
            self.table = self.tables.setdefault(attrs["id"], [])
        elif tag == "tr" and self.table is not None:
            self.row = {"attrs": attrs, "cells": {}}
        elif tag == "td" and self.row is not None and "data-field" in attrs:
            self.cell = attrs["data-field"]
            self.row["cells"][self.cell] = ""
    def handle_endtag(self, tag):
        if tag == "td":
            self.cell = None
        elif tag == "tr" and self.row is not None:
            self.table.append(self.row)
            self.row = None
        elif tag == "table":
            self.table = None
    def handle_data(self, data):
        if self.cell is not None:
            self.row["cells"][self.cell] += data

dom = Tables()
dom.feed(open(sys.argv[1], encoding="utf-8").read())
rows = list(csv.DictReader(open(sys.argv[2], newline="", encoding="utf-8")))

def clock(seconds):
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)

counts, seconds = defaultdict(int), defaultdict(int)
nodes = {}
for r in rows:
    result, count = int(r["result"]), int(r["count"])
    counts[result] += count
    seconds[result] += int(r["seconds"] or 0)
    node = nodes.setdefault(r["address"], defaultdict(int))
    node[result] += count
    if result == 1:
        node["connect_seconds"] += int(r["seconds"])
total = sum(counts.values())

outcomes = [row for row in dom.tables["outcomes"] if "data-result" in row["attrs"]]
assert len(outcomes) == len(counts), (outcomes, counts)
for row in outcomes:
    result, cells = int(row["attrs"]["data-result"]), row["cells"]
    assert int(cells["count"]) == counts[result], (result, cells)
    assert cells["share"] == "%.2f" % (100.0 * counts[result] / total), (result, cells)
    assert cells["time"] == (clock(seconds[result]) if result else ""), (result, cells)

shown = [row["cells"] for row in dom.tables["nodes"] if row["cells"]]
assert [c["address"] for c in shown] == sorted(nodes, key=lambda a: -sum(
    v for k, v in nodes[a].items() if k != "connect_seconds")), shown
for cells in shown:
    node = nodes[cells["address"]]
    attempts = sum(v for k, v in node.items() if k != "connect_seconds")
    assert int(cells["attempts"]) == attempts, cells
    assert int(cells["connects"]) == node[1] and int(cells["busy"]) == node[2], cells
    assert int(cells["no-answer"]) == node[3] and int(cells["no-carrier"]) == node[4], cells
    assert int(cells["other"]) == node[0] + node[5] + node[6] + node[7], cells
    assert cells["connect-time"] == clock(node["connect_seconds"]), cells
print("rendered page agrees with the CSV: %d attempts, %d outcomes, %d nodes"
      % (total, len(outcomes), len(shown)))
PY

printf '' >"$work/empty.dat"
"$bin/pav-export" -o "$work/empty.html" "$work/empty.dat"
"$browser" "${flags[@]}" --dump-dom "file://$work/empty.html" 2>/dev/null |
  grep -q 'id="no-attempts">There were no outbound call attempts' || fail "empty page"
