#!/usr/bin/env python3
"""Writes a nodelist of about ENTRIES entries (default 40,000), CR LF and a
0x1A end, as the weekly list of a large network is laid out: comments, then
per zone its Zone line, per net a Host line (a Region line every tenth), and
the net's nodes, a Hub every twenty, a few Pvt, Hold and Down, some names
with code page 437 bytes. Zones 1 to 3 and nets 100 to 149 hold the nodes of
tests/export/make_year_dat.py's records. Usage: make_nodelist.py OUT [ENTRIES]"""
import sys

out = sys.argv[1]
entries = int(sys.argv[2]) if len(sys.argv) > 2 else 40000
zones, nets = 3, 50
per_net = max(1, -(-(entries - zones * (nets + 1)) // (zones * nets)))  # rounded up
lines = [b";A Bench Network nodelist for Friday, December 25, 2026 -- Day number 359 : 31415",
         b";A", b";S Every system of this list is made up.", b";A"]
kinds = [b"", b"", b"", b"Pvt", b"", b"Hold", b"", b"", b"Down", b""]
for zone in range(1, zones + 1):
    lines.append(b"Zone,%d,Zone_%d_Coordinator,Zone_City,Zed_Coord,%d-555-000-0000,33600,CM,XA,V34"
                 % (zone, zone, zone))
    for net in range(100, 100 + nets):
        keyword = b"Region" if net % 10 == 0 else b"Host"
        lines.append(b"%s,%d,Net_%d_Host_System,City_%d,Host_Sysop,%d-555-%03d-0000,33600,CM,XA,V34,V42B"
                     % (keyword, net, net, net, zone, net))
        for node in range(1, per_net + 1):
            keyword = b"Hub" if node % 20 == 0 else kinds[node % 10]
            place = b"M\x81nster" if node % 7 == 0 else b"Town_%d" % node
            lines.append(b"%s,%d,The_%d_%d_%d_BBS,%s,Sysop_%d,%d-555-%03d-%04d,33600,CM,XA,V34,V42B,U,ENC"
                         % (keyword, node, zone, net, node, place, node, zone, net, node))
open(out, "wb").write(b"\r\n".join(lines) + b"\r\n\x1a")
