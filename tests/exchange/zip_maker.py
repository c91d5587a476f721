#!/usr/bin/python3
"""Writes a ZIP archive for the backup tests with Python's zipfile.

usage: zip_maker.py OUT.zip ENTRY...
ENTRY is one entry:  NAME=TEXT        a regular file holding TEXT
                    link:NAME=TARGET a symbolic link entry pointing at TARGET
                    zeros:NAME=COUNT a file of COUNT zero bytes (deflated)
                    folder:NAME=     a folder entry under NAME (no "/" added)
                    writestr:NAME=TEXT  a file written by ZipFile.writestr(NAME, TEXT)
                                     alone, with the attributes zipfile gives it (a Unix
                                     mode of 0600 and no file type)
                    esc:NAME=TEXT    a regular file whose NAME is written with Python
                                     escapes (\x01, \u202e) read
A NAME given twice is written twice (zipfile warns and does so).
"""
import stat
import sys
import warnings
import zipfile

warnings.simplefilter("ignore")  # a repeated name is written on purpose

with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for entry in sys.argv[2:]:
        kinds = ("link:", "zeros:", "folder:", "writestr:", "esc:")
        kind, _, rest = entry.partition(":") if entry.startswith(kinds) else ("", "", entry)
        name, _, value = rest.partition("=")
        if kind == "esc":
            name = name.encode("ascii").decode("unicode_escape")
        if kind == "writestr":
            z.writestr(name, value)
            continue
        info = zipfile.ZipInfo(name, date_time=(2025, 1, 2, 9, 30, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 3
        if kind == "folder":
            info.external_attr = ((stat.S_IFDIR | 0o755) << 16) | 0x10
            z.writestr(info, "")
        elif kind == "link":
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
