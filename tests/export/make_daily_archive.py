#!/usr/bin/env python3
"""Writes an archive of daily pav.dat files, as the README's nightly run
leaves them: DIR/YYYY-MM-DD/pav.dat for DAYS days from FIRST, each holding
RECORDS group records of that day (and, every seventh day, one more of the
day before, an attempt that began before midnight), each file's
modification time 06:15 local of its day. Days named after --skip get no
file. Usage: make_daily_archive.py DIR FIRST DAYS RECORDS [--skip DAY...]"""
import datetime
import os
import struct
import sys

args = sys.argv[1:]
skip = set(args[args.index("--skip") + 1:]) if "--skip" in args else set()
out, first, days, records = args[0], datetime.date.fromisoformat(args[1]), int(args[2]), int(args[3])


def record(node, day, result, k):
    count = 1 + k % 5
    hour, minute, second = (k % 3, k % 60, k % 59) if result == 1 else (9 + k % 12, k % 60, 0)
    return struct.pack("<hhhBBHHHBBHHHihh", 2, 250, node, day.month - 1, day.day, hour, minute,
                       second, day.month - 1, day.day, hour, minute, 30, 30 + k % 200, count,
                       result)


for n in range(days):
    day = first + datetime.timedelta(days=n)
    if day.isoformat() in skip:
        continue
    rows = [(node, day, 1 + (node + n) % 4, n * records + node) for node in range(1, records + 1)]
    if n % 7 == 6:
        rows.append((records + 1, day - datetime.timedelta(days=1), 2, n))
    rows.sort(key=lambda r: (r[0], r[1]))
    folder = os.path.join(out, day.isoformat())
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "pav.dat")
    with open(path, "wb") as f:
        for row in rows:
            f.write(record(*row))
    stamp = datetime.datetime(day.year, day.month, day.day, 6, 15).timestamp()
    os.utime(path, (stamp, stamp))
