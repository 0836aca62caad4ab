#!/usr/bin/env python3
"""Checks the RUNPATH (and RPATH) of every program and shared library of the
build: each entry is an absolute folder or starts with $ORIGIN. An empty
entry, or a relative one, makes the dynamic loader search the current folder
(or one below it) for libraries, so that a run of the tool inside a tree that
holds a libstdc++.so.6 would load that.

Usage: runpath_test.py FOLDER          every program and library under FOLDER
       runpath_test.py --listed FILE   those named in FILE, one a line
"""
import os
import re
import subprocess
import sys

ELF_MAGIC = b"\x7fELF"
LINKED_TYPES = (2, 3)  # ET_EXEC, ET_DYN: what the loader maps, not the objects


def linked_elf_files(top):
    for folder, subfolders, names in os.walk(top):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            with open(path, "rb") as file:
                header = file.read(18)
            if header[:4] == ELF_MAGIC and len(header) == 18 and \
                    int.from_bytes(header[16:18], "little" if header[5] == 1 else "big") in LINKED_TYPES:
                yield path


def search_paths(path):
    dynamic = subprocess.run(["readelf", "-d", path], stdout=subprocess.PIPE, check=True,
                             universal_newlines=True).stdout
    return re.findall(r"\((?:RUNPATH|RPATH)\)\s+Library r(?:un)?path: \[(.*)\]", dynamic)


def faults_of(entries):
    for entry in entries.split(":"):
        if entry == "":
            yield "an empty entry (the current folder)"
        elif not (entry.startswith("/") or re.match(r"\$(ORIGIN|\{ORIGIN\})(/|$)", entry)):
            yield "the relative entry '%s'" % entry


def main():
    if sys.argv[1] == "--listed":
        with open(sys.argv[2]) as listing:
            paths = [line for line in listing.read().splitlines() if line]
        top = os.path.dirname(os.path.abspath(sys.argv[2]))
    else:
        top = sys.argv[1]
        paths = list(linked_elf_files(top))
    checked = 0
    faults = []
    for path in paths:
        if not os.path.isfile(path):
            faults.append("%s: not built" % path)
            continue
        checked += 1
        for entries in search_paths(path):
            faults += ["%s: %s in [%s]" % (os.path.relpath(path, top), fault, entries)
                       for fault in faults_of(entries)]
    for fault in faults:
        print(fault)
    if checked == 0:
        print("no program or library found under %s" % top)
        return 1
    if faults:
        return 1
    print("the search paths of the %d programs and libraries are absolute or $ORIGIN-relative" % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main())
