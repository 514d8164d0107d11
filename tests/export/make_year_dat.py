#!/usr/bin/env python3
"""Writes a pav.dat of RECORDS group records over DATES dates (from Jan 1 on
a 366-day calendar) and NODES nodes, in pav's sort order; one node in seven
never connects. Usage: make_year_dat.py OUT [RECORDS [DATES [NODES]]]"""
import struct
import sys

out = sys.argv[1]
records, dates, nodes = (int(a) for a in (sys.argv[2:] + ["32767", "366", "10000"][len(sys.argv) - 2:]))
month_days = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
calendar = [(m, d) for m in range(12) for d in range(1, month_days[m] + 1)]

rows = []
for k in range(records):
    node = k % nodes
    date = (k * 37 + k // nodes) % dates
    result = 2 + k % 6 if node % 7 == 0 else 1 + k % 7
    rows.append((node, date, result, k))
rows.sort()
with open(out, "wb") as f:
    for node, date, result, k in rows:
        month, day = calendar[date]
        zone, net, number = 1 + node // 5000, 100 + node // 100 % 50, node % 100 + node // 250
        hour, minute, second = (k % 5, k % 60, k % 59) if result == 1 else (9, 0, 0)
        count = 1 + (k * 7919) % 9 + (20 if node < 150 else 0)
        duration = 20 + k % 300
        f.write(struct.pack("<hhhBBHHHBBHHHihh", zone, net, number, month, day, hour, minute,
                            second, month, day, 9, 5, 0, duration, count, result))
