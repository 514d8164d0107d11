#!/usr/bin/env bash
# Re-makes the README's pictures of pav-export's page: the sample log's, a
# month of daily pav.dat files kept as a cron job would keep them, made into
# one page, and the sample log's named by the example nodelist. Needs a release build and chromium-headless-shell.
# Usage: docs/screenshots.sh [BIN_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
docs=$PWD/docs
bin=$(realpath "${1:-build/release}")
browser=$(command -v chromium-headless-shell || command -v chromium)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
flags=(--headless --disable-gpu --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --hide-scrollbars "--user-data-dir=$work/profile")
[[ $(id -u) != 0 ]] || flags+=(--no-sandbox)

(cd "$work" && "$bin/pav" -l "$OLDPWD/examples/sample.log" >/dev/null)
(cd "$work" && "$bin/pav-export" --date=2026-03-06 -o sample.html pav.dat)
"$browser" "${flags[@]}" --window-size=1000,1250 --screenshot="$docs/pav-export-sample.png" \
  "file://$work/sample.html" 2>/dev/null

# December's logs, one a day, seeded: 40 nodes, a few of them dead links.
mkdir -p "$work/month/archive"
python3 -I - "$work/month" <<'PY'
import random, sys
random.seed(12)
nodes = ["%d:%d/%d" % (1 + n % 3, 100 + n * 7 % 90, 1 + n * 13 % 400) for n in range(40)]
dead = set(nodes[5::9])
outcomes = ["BUSY", "NO ANSWER", "NO CARRIER", "NO DIALTONE"]
for day in range(1, 32):
    lines, t = [], 60 * random.randint(0, 50)
    def stamp(seconds):
        h, m, s = seconds // 3600 % 24, seconds // 60 % 60, seconds % 60
        return "%02d Dec %02d:%02d:%02d" % (day, h, m, s)
    lines.append("+ %s BINK begin, version 2.60" % stamp(t))
    for _ in range(random.randint(25, 60)):
        t = min(t + random.randint(300, 1500), 86000)
        node = random.choice(nodes)
        lines.append("+ %s BINK Processing node %s" % (stamp(t), node))
        if node not in dead and random.random() < 0.55:
            lines.append("# %s BINK CONNECT 9600" % stamp(t + 20))
            minutes, seconds = random.randint(0, 6), random.randint(0, 59)
            lines.append(": %s BINK Session With %s Time: 00:%02d:%02d"
                         % (stamp(t + 30), node, minutes, seconds))
            t += 30 + minutes * 60 + seconds
        else:
            lines.append("# %s BINK %s" % (stamp(t + 25), random.choice(outcomes)))
            t += 26
        lines.append("* %s BINK End of connection attempt" % stamp(t))
    open("%s/%02d.log" % (sys.argv[1], day), "w", newline="").write("\r\n".join(lines) + "\r\n")
PY
for day in $(seq -w 1 31); do
  d=$work/month/archive/2026-12-$day
  mkdir -p "$d" && (cd "$d" && "$bin/pav" -l "$work/month/$day.log" >/dev/null)
done
(cd "$work/month" && "$bin/pav-export" -o december.html archive/2026-12-*/pav.dat)
"$browser" "${flags[@]}" --window-size=1280,1500 --screenshot="$docs/pav-export-month.png" \
  "file://$work/month/december.html" 2>/dev/null

# The sample log's page with the example nodelist: names beside the
# addresses, and the calls that could not succeed.
(cd "$work" && "$bin/pav-export" --date=2026-03-06 -o named.html --nodelist="$OLDPWD/examples/NODELIST.359" pav.dat)
"$browser" "${flags[@]}" --window-size=1000,1620 --screenshot="$docs/pav-export-nodelist.png" \
  "file://$work/named.html" 2>/dev/null
echo "made $docs/pav-export-sample.png, $docs/pav-export-month.png and $docs/pav-export-nodelist.png"
