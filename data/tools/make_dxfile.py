#!/usr/bin/env python3
"""Writes the prefix table "dxfile.dat" from the public country file (cty.dat).

One line per prefix, in the country file's order of entities and prefixes:

    entity name:CQ zone:ITU zone:continent:latitude:longitude:UTC offset:primary prefix:prefix;

Latitude is positive north, longitude positive west and the UTC offset positive behind
UTC, as the country file has them. The eighth field is the entity's primary prefix
("EA", "EA6", "EA8", "EA9" for the Spanish entities). A prefix's own zones, continent,
position or offset (the country file's (cq) [itu] {cont} <lat/lon> ~offset~ marks) go
into its own line. Whole-call entries keep the country file's mark: their ninth field is
"=CALL" ("=4U1UN"), and the look-up takes such a line for that whole call only, before
any prefix. The entities that count only for WAE (primary prefix marked '*') are left
out.

Usage: make_dxfile.py [CTY.DAT] [OUT]
(defaults: /usr/share/hamradio-files/cty.dat and dxfile.dat next to this folder).
Python 3 standard library only. The output is Windows-1252 text with CR LF line ends.
"""
import os
import re
import sys

DEFAULT_CTY = "/usr/share/hamradio-files/cty.dat"
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.join(os.path.dirname(HERE), "dxfile.dat")

TOKEN = re.compile(r"^([A-Z0-9/]+)(.*)$")
CQ = re.compile(r"\((\d+)\)")
ITU = re.compile(r"\[(\d+)\]")
LATLON = re.compile(r"<([-+\d.]+)/([-+\d.]+)>")
CONT = re.compile(r"\{([A-Z]{2})\}")
OFFSET = re.compile(r"~([-+\d.]+)~")


def zone(text):
    text = text.strip()
    return str(int(text)) if text.isdigit() else text


def records(text):
    """Yields (header fields, prefix tokens) per entity of a cty.dat text."""
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.strip() or line[0].isspace():
            continue
        fields = line.split(":")
        if len(fields) < 9:
            raise ValueError("entity line %d has fewer than 8 fields: %r" % (i, line))
        body = []
        while i < len(lines):
            part = lines[i].strip()
            i += 1
            body.append(part)
            if part.endswith(";"):
                break
        tokens = "".join(body).rstrip(";").split(",")
        yield [f.strip() for f in fields[:8]], [t.strip() for t in tokens if t.strip()]


def build(text):
    out = []
    seen = set()
    for (name, cq, itu, cont, lat, lon, off, primary), tokens in records(text):
        if primary.startswith("*"):
            continue
        for tok in tokens:
            exact = tok.startswith("=")
            if exact:
                tok = tok[1:]
            m = TOKEN.match(tok)
            if not m:
                raise ValueError("cannot read prefix %r of %s" % (tok, name))
            prefix, marks = m.group(1), m.group(2)
            p_cq, p_itu, p_cont, p_lat, p_lon, p_off = cq, itu, cont, lat, lon, off
            if CQ.search(marks):
                p_cq = CQ.search(marks).group(1)
            if ITU.search(marks):
                p_itu = ITU.search(marks).group(1)
            if CONT.search(marks):
                p_cont = CONT.search(marks).group(1)
            if LATLON.search(marks):
                p_lat, p_lon = LATLON.search(marks).groups()
            if OFFSET.search(marks):
                p_off = OFFSET.search(marks).group(1)
            key = ("=" if exact else "") + prefix.upper()
            if key in seen:
                continue  # the first entity that lists a prefix keeps it
            seen.add(key)
            out.append("%s:%s:%s:%s:%s:%s:%s:%s:%s;" % (
                name, zone(p_cq), zone(p_itu), p_cont, p_lat, p_lon, p_off, primary, key))
    return out


def write_lines(dst, lines):
    """Writes lines with CR LF endings in Windows-1252 through a temporary file."""
    data = "".join(l + "\r\n" for l in lines).encode("cp1252", errors="replace")
    tmp = dst + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, dst)


def main(argv):
    src = argv[1] if len(argv) > 1 else DEFAULT_CTY
    dst = argv[2] if len(argv) > 2 else DEFAULT_OUT
    with open(src, encoding="latin-1") as f:
        lines = build(f.read())
    write_lines(dst, lines)
    print("%s: %d prefixes" % (dst, len(lines)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
