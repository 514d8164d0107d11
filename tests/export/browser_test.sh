#!/usr/bin/env bash
# The web page rendered by a real headless browser: the totals and node rows
# read back from the rendered DOM must agree with the CSV of the same pav.dat,
# the page must fetch nothing, and a screenshot must come out. Then a year of
# records (32767 over 366 dates and 10,000 nodes), laid out at 1280 and 390
# pixels: the boxes of the chart's bars and labels, of the Connect share's
# points under them, of the tables' columns, the node tables' rows and what
# scrolls sideways (and says so only then) are read from the rendered page.
# Last, a month named by the test nodelist at both widths: the systems and
# places beside their addresses and the calls that could not succeed.
# Usage: browser_test.sh BIN_DIR EXAMPLES_DIR
set -euo pipefail
bin=$1 examples=$2
here=$(dirname "$0")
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
import csv, re, sys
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
    if seconds >= 24 * 3600:
        days = seconds // 86400
        return "{:,} day{} ".format(days, "" if days == 1 else "s") + clock(seconds % 86400)
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)

def number(text):
    assert re.fullmatch(r"-?\d{1,3}(,\d{3})*", text), ("not grouped by thousands", text)
    return int(text.replace(",", ""))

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
    assert number(cells["count"]) == counts[result], (result, cells)
    assert cells["share"] == "%.2f" % (100.0 * counts[result] / total), (result, cells)
    assert cells["time"] == (clock(seconds[result]) if result else ""), (result, cells)

shown = [row["cells"] for row in dom.tables["nodes"] if row["cells"]]
assert [c["address"] for c in shown] == sorted(nodes, key=lambda a: -sum(
    v for k, v in nodes[a].items() if k != "connect_seconds")), shown
for cells in shown:
    node = nodes[cells["address"]]
    attempts = sum(v for k, v in node.items() if k != "connect_seconds")
    assert number(cells["attempts"]) == attempts, cells
    assert number(cells["connects"]) == node[1] and number(cells["busy"]) == node[2], cells
    assert number(cells["no-answer"]) == node[3] and number(cells["no-carrier"]) == node[4], cells
    assert number(cells["other"]) == node[0] + node[5] + node[6] + node[7], cells
    assert cells["connect-time"] == clock(node["connect_seconds"]), cells
print("rendered page agrees with the CSV: %d attempts, %d outcomes, %d nodes"
      % (total, len(outcomes), len(shown)))
PY

printf '' >"$work/empty.dat"
"$bin/pav-export" -o "$work/empty.html" "$work/empty.dat"
"$browser" "${flags[@]}" --dump-dom "file://$work/empty.html" 2>/dev/null |
  grep -q 'id="no-attempts">There were no outbound call attempts' || fail "empty page"

# A year of records, and the page's geometry as the browser lays it out: a
# script measures the boxes in the loaded page.
python3 -I "$here/make_year_dat.py" "$work/year.dat" 32767 366 10000
"$bin/pav-export" -o "$work/year.html" --date=2028-12-31 "$work/year.dat"
size=$(stat -c %s "$work/year.html")
((size < 1000000)) || fail "the page of 32767 records takes $size bytes"
# The end of every page's measuring script: measure() once each box that
# may scroll shows its cue exactly when it overflows (the scroll-state
# styles are applied), polling frame by frame for up to ten seconds.
cat >"$work/settled.js" <<'JS'
const settled = () => [...document.querySelectorAll(".scroll")].every(
  s => (s.querySelector(".hint").offsetHeight > 0) == (s.scrollWidth > s.clientWidth));
new Promise(done => {
  const poll = tries => tries == 0 || settled() ? done(measure()) :
    requestAnimationFrame(() => setTimeout(() => poll(tries - 1), 100));
  poll(100);
});
JS
cat >"$work/geometry.js" <<'JS'
const box = e => { const r = e.getBoundingClientRect(); return {x: r.x, y: r.y, w: r.width, h: r.height}; };
const rows = s => document.querySelectorAll(s).length;
const text = s => { const e = document.querySelector(s); return e ? e.textContent : null; };
// Measured once the boxes that scroll have taken the styles of their scroll
// state, which the browser applies a frame or two after the load: the cues are
// polled, each poll after a frame the browser has drawn, until each box shows
// one exactly when it is wider than its content box, or for 100 polls (then
// the check below fails).
const measure = () => ({
  page: document.documentElement.scrollWidth, window: innerWidth,
  chart: box(document.getElementById("chart")),
  bars: [...document.querySelectorAll("#chart g.bar")].map(g => g.querySelector("rect") ? box(g.querySelector("rect")) : null),
  labels: [...document.querySelectorAll("#chart text.label")].map(box),
  label_texts: [...document.querySelectorAll("#chart text.label")].map(t => t.textContent),
  trend: box(document.getElementById("trend")),
  points: [...document.querySelectorAll("#trend circle.point")].map(box),
  cells: Object.fromEntries(["count", "attempts", "connects", "busy", "no-answer", "no-carrier",
    "other", "time", "connect-time"].map(f => [f, [...document.querySelectorAll(`td[data-field="${f}"]`)].map(c => c.textContent)])),
  dates: text("#dates"), attempts: text("#attempts"),
  ticks: [...document.querySelectorAll("#chart text.tick")].map(t => t.textContent),
  scrolls: [...document.querySelectorAll(".scroll")].map(s => ({
    id: s.firstElementChild.id, scroll: s.scrollWidth, client: s.clientWidth,
    overflow: getComputedStyle(s).overflowX,
    hint: s.querySelector(".hint").offsetHeight > 0 ? s.querySelector(".hint").textContent : "",
    // Each column's right edge as far into the box as scrolling reaches.
    columns: [...s.querySelectorAll("th")].map(th => ({text: th.textContent, w: th.getBoundingClientRect().width,
      right: th.getBoundingClientRect().right - s.getBoundingClientRect().left + s.scrollLeft}))})),
  nodes: rows("#nodes tbody tr"), more: text("#nodes tfoot td"),
  silent: rows("#never-connected tbody tr"), silent_more: text("#never-connected tfoot td"),
  title: document.title, heading: text("h1"), empty_days: text("#empty-days"),
  empty: [...document.querySelectorAll("#chart g.bar")].filter(g => g.querySelector("rect.none")).map(g => ({
    bar: box(g.querySelector("rect.none")), label: g.querySelector("text.label").textContent})),
  last_tried: [...document.querySelectorAll('#never-connected td[data-field="last-tried"]')].map(c => c.textContent)});
JS
cat "$work/settled.js" >>"$work/geometry.js"
for width in 1280 390; do
  python3 -I "$here/page_geometry.py" "$browser" $width "file://$work/year.html" "$work/geometry.js" "${flags[@]}" \
    >"$work/year-$width.json" 2>>"$work/browser.log" || { cat "$work/browser.log"; fail "the browser did not lay out the year"; }
done
python3 -I - "$work/year-1280.json" "$work/year-390.json" "$work/year.dat" <<'PY'
import json, re, sys
from collections import defaultdict

def geometry(path):
    return json.load(open(path, encoding="utf-8"))

wide, narrow = geometry(sys.argv[1]), geometry(sys.argv[2])
assert wide["window"] == 1280 and narrow["window"] == 390, (wide["window"], narrow["window"])

# The chart: at most about 60 bars, each at least 8 pixels wide at 1280,
# labels side by side without overlap, a few round ticks, a fixed height.
bars = wide["bars"]
assert 1 <= len(bars) <= 60, len(bars)
assert all(b is None or b["w"] >= 8 for b in bars), [b for b in bars if b and b["w"] < 8]
assert len(wide["labels"]) == len(bars), (len(wide["labels"]), len(bars))
for page in (wide, narrow):
    labels = sorted(page["labels"], key=lambda l: l["x"])
    for a, b in zip(labels, labels[1:]):
        assert a["x"] + a["w"] <= b["x"] + 0.5, ("labels overlap", a, b)
    assert all(l["w"] > 0 and l["h"] > 0 for l in labels), labels
ticks = [int(t.replace(",", "")) for t in wide["ticks"]]
step = ticks[1] - ticks[0]
assert 2 <= len(ticks) <= 7 and ticks[0] == 0, ticks
assert all(b - a == step for a, b in zip(ticks, ticks[1:])), ticks
assert int(str(step).rstrip("0") or "0") in (1, 2, 5), ticks
assert 200 <= wide["chart"]["h"] <= 500 and wide["chart"]["h"] == narrow["chart"]["h"], wide["chart"]
scrolls = {s["id"]: s for s in wide["scrolls"]}
assert scrolls["chart"]["scroll"] <= scrolls["chart"]["client"], ("chart cut at 1280", scrolls)

# The bar of the year's last two days says so, and the heading reads as text.
assert wide["label_texts"][-1] == "Dec 30, 2 days", wide["label_texts"][-3:]
assert wide["dates"] == "Jan 1 to Dec 31, 2028", wide["dates"]
assert re.fullmatch(r"\d{1,3}(,\d{3})+ attempts", wide["attempts"]), wide["attempts"]

# One number format: every count grouped by thousands; times of 24 hours or
# more in days and a clock, in every table.
for field in ("count", "attempts", "connects", "busy", "no-answer", "no-carrier", "other"):
    for text in wide["cells"][field]:
        assert re.fullmatch(r"\d{1,3}(,\d{3})*", text), (field, text)
assert any("," in t for t in wide["cells"]["count"]), wide["cells"]["count"]
for text in wide["cells"]["time"] + wide["cells"]["connect-time"]:
    assert text == "" or re.fullmatch(r"(\d{1,3}(,\d{3})* days? )?([01]\d|2[0-3]):\d\d:\d\d", text), text

# The Connect share: the chart's width, a fixed height, one point per bar
# with attempts, each at the middle of its bar, in both layouts.
for page in (wide, narrow):
    assert page["trend"]["w"] == page["chart"]["w"] and page["trend"]["x"] == page["chart"]["x"], page["trend"]
    assert 100 <= page["trend"]["h"] <= 300, page["trend"]
    placed = [b for b in page["bars"] if b]
    assert len(page["points"]) == len(placed), (len(page["points"]), len(placed))
    for bar, point in zip(placed, page["points"]):
        assert abs(bar["x"] + bar["w"] / 2 - (point["x"] + point["w"] / 2)) <= 0.5, (bar, point)
        assert page["trend"]["y"] <= point["y"] and point["y"] + point["h"] <= page["trend"]["y"] + page["trend"]["h"] + 1, point

# The cue to scroll stands where a box is wider than the screen, and only there.
for page in (wide, narrow):
    for s in page["scrolls"]:
        assert bool(s["hint"]) == (s["scroll"] > s["client"]), ("cue and overflow disagree", page["window"], s)

# The node tables: 100 rows, then one row for the others.
nodes = set()
connected = set()
data = open(sys.argv[3], "rb").read()
for at in range(0, len(data), 30):
    record = data[at:at + 30]
    nodes.add(record[0:6])
    if int.from_bytes(record[28:30], "little", signed=True) == 1:
        connected.add(record[0:6])
silent = len(nodes - connected)
assert len(nodes) == 10000, len(nodes)
assert wide["nodes"] == 100 and wide["more"] == "{:,} more nodes".format(len(nodes) - 100), wide
assert wide["silent"] == 100 and wide["silent_more"] == "{:,} more nodes".format(silent - 100), wide

# At 390 nothing sticks out of the page, and whatever is wider than its box
# scrolls sideways with a line that says so.
assert narrow["page"] <= 390, ("the page is wider than the screen", narrow["page"])
for s in narrow["scrolls"]:
    if s["scroll"] > s["client"]:
        assert s["overflow"] in ("auto", "scroll") and s["hint"], ("cut without a cue", s)
    # Every column is there, within what the box shows or scrolls to.
    for column in s["columns"]:
        assert column["w"] > 0 and column["right"] <= s["scroll"] + 0.5, ("column cut", s["id"], column)
narrow_scrolls = {s["id"]: s for s in narrow["scrolls"]}
assert narrow_scrolls["chart"]["hint"], narrow["scrolls"]
# The outcomes fit the narrow screen whole: no column to scroll to.
assert narrow_scrolls["outcomes"]["scroll"] <= narrow_scrolls["outcomes"]["client"], narrow_scrolls["outcomes"]
print("year page: %d bytes of layout checked; %d bars, %d ticks, %d never-connected nodes"
      % (len(json.dumps(wide)), len(bars), len(ticks), silent))
PY

# A month's records named by the test nodelist: the systems and places beside
# the addresses, and the calls that could not succeed, laid out at 1280 and
# 390 pixels.
python3 -I - "$work/june.dat" <<'PY'
import struct, sys
rows = []
for day in range(1, 31):
    rows.append((1, 250, 1, day, 1, 1, 600))
    rows.append((1, 250, 12, day, 2, 2, 30))
    if day % 3 == 0:
        rows.append((1, 250, 13, day, 3, 1, 45))
    if day <= 5:
        rows.append((1, 250, 99, day, 4, 1, 20))
rows += [(1, 250, 99, 6, 1, 1, 120), (1, 250, 14, 10, 1, 1, 300), (1, 250, 7, 15, 2, 1, 25),
         (2, 5020, 1042, 20, 1, 1, 60)]
with open(sys.argv[1], "wb") as f:
    for zone, net, node, day, result, count, seconds in sorted(rows):
        clock = (seconds // 3600, seconds // 60 % 60, seconds % 60) if result == 1 else (9, 0, 0)
        f.write(struct.pack("<hhhBBHHHBBHHHihh", zone, net, node, 5, day, *clock, 5, day, 9, 30, 0,
                            seconds, count, result))
PY
"$bin/pav-export" -o "$work/june.html" --date=2027-06-30 --nodelist="$here/../fixtures/nodelist.359" \
  "$work/june.dat" 2>"$work/june.err"
grep -q '5 lines not understood' "$work/june.err" || fail "no word of the nodelist's bad lines"
cat >"$work/names.js" <<'JS'
const box = e => { const r = e.getBoundingClientRect(); return {x: r.x, y: r.y, w: r.width, h: r.height}; };
const measure = () => ({
  page: document.documentElement.scrollWidth, window: innerWidth,
  systems: [...document.querySelectorAll("#nodes tbody td[data-field=system]")].map(c => ({
    text: c.textContent, title: c.title, box: box(c), address: box(c.previousElementSibling),
    place: c.nextElementSibling.textContent})),
  heading: (h => h && {text: h.textContent, box: box(h)})(document.getElementById("could-not-succeed-heading")),
  doomed: [...document.querySelectorAll("#could-not-succeed tbody tr")].map(r => ({
    listed: r.dataset.listed, cells: [...r.cells].map(c => c.textContent), box: box(r)})),
  total: [...document.querySelectorAll("#could-not-succeed tr.total td")].map(c => c.textContent),
  scrolls: [...document.querySelectorAll(".scroll")].map(s => ({
    id: s.firstElementChild.id, scroll: s.scrollWidth, client: s.clientWidth,
    hint: s.querySelector(".hint").offsetHeight > 0}))});
JS
cat "$work/settled.js" >>"$work/names.js"
for width in 1280 390; do
  python3 -I "$here/page_geometry.py" "$browser" $width "file://$work/june.html" "$work/names.js" "${flags[@]}" \
    >"$work/june-$width.json" 2>>"$work/browser.log" || { cat "$work/browser.log"; fail "the browser did not lay out the named page"; }
done
python3 -I - "$work/june-1280.json" "$work/june-390.json" <<'PY'
import json, sys
for path, width in zip(sys.argv[1:], (1280, 390)):
    page = json.load(open(path, encoding="utf-8"))
    assert page["window"] == width, page["window"]
    systems = {s["text"]: s for s in page["systems"]}
    # Each name stands beside its address, drawn, and escaped text reads as written.
    for name in ("Quiet Harbour BBS", "Sleeping Dog", "Old Mill BBS", "Tom's <Board> & \"Co\"",
                 "Northern Lights"):
        s = systems[name]
        assert s["box"]["w"] > 0 and s["box"]["h"] > 0, s
        assert s["box"]["x"] >= s["address"]["x"] + s["address"]["w"] - 0.5, ("name over its address", s)
    assert systems["Quiet Harbour BBS"]["place"] == "Port M\u00fchle", systems["Quiet Harbour BBS"]
    cut = [s for s in page["systems"] if s["title"]]
    assert [s["title"] for s in cut] == ["The Very Long Named System Of Many Words & More"], cut
    assert cut[0]["text"] == "The Very Long Named Sys\u2026", cut
    # The calls that could not succeed: Hold, Down and the node no list holds, then the totals.
    assert page["heading"] and page["heading"]["text"] == "Calls that could not succeed", page["heading"]
    assert page["heading"]["box"]["h"] > 0, page["heading"]
    assert [(r["listed"], r["cells"][0]) for r in page["doomed"]] == [
        ("hold", "1:250/12"), ("down", "1:250/13"), ("no", "1:250/99")], page["doomed"]
    assert all(r["box"]["h"] > 0 for r in page["doomed"]), page["doomed"]
    assert page["total"][0] == "All 3 nodes" and page["total"][-2:] == ["76", "00:02:00"], page["total"]
    # Nothing sticks out of the page; what is wider than its box says so.
    assert page["page"] <= width, ("the page is wider than the screen", page["page"])
    for s in page["scrolls"]:
        assert s["hint"] == (s["scroll"] > s["client"]), ("cue and overflow disagree", width, s)
print("named page: systems beside their addresses and the calls that could not succeed at 1280 and 390")
PY
# A page from a history over New Year, two days of it without attempts:
# daily bars whose labels name the year where it changes, the empty days
# drawn as bars of their own, at 1280 and 390 pixels.
if "$bin/pav-export" --into="$work/probe.db" 2>&1 | grep -q 'built without SQLite'; then
  echo "a page from a history: not checked, this pav-export was built without SQLite"
  exit 0
fi
python3 -I "$here/make_daily_archive.py" "$work/archive" 2026-12-10 42 12 --skip 2026-12-24 2026-12-25
"$bin/pav-export" --into="$work/history.db" "$work"/archive/*/pav.dat 2>/dev/null
"$bin/pav-export" -o "$work/winter.html" "$work/history.db"
for width in 1280 390; do
  python3 -I "$here/page_geometry.py" "$browser" $width "file://$work/winter.html" "$work/geometry.js" "${flags[@]}" \
    >"$work/winter-$width.json" 2>>"$work/browser.log" || { cat "$work/browser.log"; fail "the browser did not lay out the history"; }
done
python3 -I - "$work/winter-1280.json" "$work/winter-390.json" <<'PY'
import json, sys
wide, narrow = (json.load(open(path, encoding="utf-8")) for path in sys.argv[1:3])
span = "Dec 10, 2026 to Jan 20, 2027"
for page in (wide, narrow):
    assert page["title"] == "Outbound call attempts, " + span, page["title"]
    assert page["heading"] == page["title"] and page["dates"] == span, (page["heading"], page["dates"])
    assert page["empty_days"] == "2 days without attempts", page["empty_days"]
    texts = page["label_texts"]
    assert len(texts) == 42 and texts[0] == "Dec 10, 2026" and texts[1] == "Dec 11", texts[:2]
    assert texts[22] == "Jan 1, 2027" and texts[23] == "Jan 2" and texts[21] == "Dec 31", texts[20:24]
    # The empty days are drawn: a bar of their own, as wide as the others, labelled as they are.
    assert [e["label"] for e in page["empty"]] == ["Dec 24", "Dec 25"], page["empty"]
    widths = {round(b["w"], 1) for b in page["bars"] if b}
    assert len(widths) == 1, widths
    for e in page["empty"]:
        assert e["bar"]["w"] in [b["w"] for b in page["bars"] if b] and e["bar"]["h"] > 0, e
        assert page["chart"]["y"] <= e["bar"]["y"] <= page["chart"]["y"] + page["chart"]["h"], e
    labels = sorted(page["labels"], key=lambda l: l["x"])
    for a, b in zip(labels, labels[1:]):
        assert a["x"] + a["w"] <= b["x"] + 0.5, ("labels overlap", a, b)
    for label in labels:
        assert label["y"] + label["h"] <= page["chart"]["y"] + page["chart"]["h"] + 0.5, ("label cut", label)
    assert all(t.endswith(", 2027") or t.endswith(", 2026") or "," not in t for t in page["last_tried"]), page["last_tried"]
assert wide["bars"][0]["w"] >= 8, wide["bars"][0]
assert narrow["page"] <= 390, ("the page is wider than the screen", narrow["page"])
print("history page over New Year: %d bars, the year on %s, empty days %s"
      % (len(wide["label_texts"]), [t for t in wide["label_texts"] if "," in t],
         [e["label"] for e in wide["empty"]]))
PY
