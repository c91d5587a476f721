#!/usr/bin/python3
"""Writes a ZIP archive for the backup tests with Python's zipfile.

usage: zip_maker.py OUT.zip ENTRY...
ENTRY is one entry:  NAME=TEXT        a regular file holding TEXT
                    link:NAME=TARGET a symbolic link entry pointing at TARGET
                    zeros:NAME=COUNT a file of COUNT zero bytes (deflated)
"""
import stat
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for entry in sys.argv[2:]:
        kind, _, rest = entry.partition(":") if entry.startswith(("link:", "zeros:")) else ("", "", entry)
        name, _, value = rest.partition("=")
        info = zipfile.ZipInfo(name, date_time=(2025, 1, 2, 9, 30, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 3
        if kind == "link":
            info.external_attr = (stat.S_IFLNK | 0o777) << 16
            z.writestr(info, value)
        elif kind == "zeros":
            info.external_attr = (stat.S_IFREG | 0o644) << 16
            with z.open(info, "w") as f:
                block = bytes(1 << 20)
                left = int(value)
                while left > 0:
                    f.write(block[: min(left, len(block))])
                    left -= len(block)
        else:
            info.external_attr = (stat.S_IFREG | 0o644) << 16
            z.writestr(info, value)
