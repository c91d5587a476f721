#!/usr/bin/env python3
"""Writes the 27 MHz DX division table "divisiones.csv".

Each line: division number,name,continent,locator (6 characters). The name is the
country file's entity name, so that the look-up finds the division's zones and UTC
offset in the prefix table; the locator is that entity's position from the country file.

The list holds the divisions whose numbers are well established in 11 m DX usage; add a
row to DIVISIONS (number, entity name as in cty.dat, continent) and run the script again
to extend it.

Usage: make_divisiones.py [CTY.DAT] [OUT]
Python 3 standard library only; Windows-1252 text with CR LF line ends.
"""
import math
import os
import sys

from make_dxfile import records, write_lines

DEFAULT_CTY = "/usr/share/hamradio-files/cty.dat"
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.join(os.path.dirname(HERE), "divisiones.csv")

# (division number, entity name in cty.dat, continent)
DIVISIONS = [
    (1, "Italy", "EU"),
    (2, "United States of America", "NA"),
    (3, "Canada", "NA"),
    (13, "Fed. Rep. of Germany", "EU"),
    (14, "France", "EU"),
    (19, "Netherlands", "EU"),
    (26, "England", "EU"),
    (30, "Spain", "EU"),
    (50, "European Russia", "EU"),
    (302, "Asiatic Russia", "AS"),
    (307, "Kaliningrad", "EU"),
]


def locator(lat, lon):
    """6-character Maidenhead locator of a position (north and east positive)."""
    lat += 90.0
    lon += 180.0
    return "%s%s%d%d%s%s" % (
        chr(ord("A") + int(lon // 20)),
        chr(ord("A") + int(lat // 10)),
        int((lon % 20) // 2),
        int(lat % 10),
        chr(ord("a") + int((lon % 2) * 12)),
        chr(ord("a") + int((lat % 1) * 24)),
    )


def positions(text):
    pos = {}
    for f, _ in records(text):
        # latitude north positive, longitude west positive in the country file
        pos[f[0]] = (float(f[4]), -float(f[5]))
    return pos


def main(argv):
    src = argv[1] if len(argv) > 1 else DEFAULT_CTY
    dst = argv[2] if len(argv) > 2 else DEFAULT_OUT
    with open(src, encoding="latin-1") as f:
        pos = positions(f.read())
    out = []
    for number, name, cont in DIVISIONS:
        if name not in pos:
            raise SystemExit("entity %r not in %s" % (name, src))
        lat, lon = pos[name]
        if math.isnan(lat) or math.isnan(lon):
            raise SystemExit("no position for %r" % name)
        out.append("%d,%s,%s,%s" % (number, name, cont, locator(lat, lon)))
    write_lines(dst, out)
    print("%s: %d divisions" % (dst, len(out)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
