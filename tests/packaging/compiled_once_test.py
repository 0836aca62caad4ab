#!/usr/bin/env python3
"""Checks in the build's compile commands that each source of the module is
compiled exactly once, with the module's own options: the tests and fuzzers
link those objects instead of compiling the sources again.

Usage: compiled_once_test.py COMPILE_COMMANDS_JSON MODULE_SOURCE_DIR
"""
import json
import os
import sys


def main():
    commands_path, source_dir = sys.argv[1], os.path.realpath(sys.argv[2])
    with open(commands_path) as commands_file:
        commands = json.load(commands_file)
    sources = sorted(name for name in os.listdir(source_dir) if name.endswith(".cpp"))
    compiled = {name: [] for name in sources}
    for entry in commands:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if os.path.dirname(path) == source_dir and os.path.basename(path) in compiled:
            compiled[os.path.basename(path)].append(entry.get("command") or " ".join(entry["arguments"]))
    faults = []
    for name, compilations in compiled.items():
        if len(compilations) != 1:
            faults.append(f"{name} is compiled {len(compilations)} times")
        elif "-fno-plt" not in compilations[0].split():
            faults.append(f"{name} is compiled without the module's -fno-plt")
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"each of the {len(sources)} module sources is compiled once")
    return 0


if __name__ == "__main__":
    sys.exit(main())
