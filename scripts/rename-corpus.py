#!/usr/bin/env python3
"""Writes a parameter file of [subst] renames of a C++ tree's own identifiers,
for trying the migration on real code (GoogleTest's sources, say):

    scripts/rename-corpus.py /usr/src/googletest gtest.par

It picks, deterministically, names the tree defines itself: classes and
structs it declares (among them those that stand after 'new'), the names
given to MATCHER/ACTION macros (which paste them), the first arguments of
TEST and TEST_F, and the base names of a few of its headers. Each NAME
becomes NAME + 'Rn' (a header's base name: base + '_rn'). The tree itself is
only read.
"""
import argparse
import os
import random
import re

EXTENSIONS = (".h", ".hh", ".hpp", ".cc", ".cpp", ".c", ".inc", ".inl")
DECLARED = re.compile(rb"\b(?:class|struct)\s+(?:GTEST_API_\s+|[A-Z_]+_EXPORT\s+)?([A-Z][A-Za-z0-9_]*)\s*"
                      rb"(?:final\s*)?[:{]")
AFTER_NEW = re.compile(rb"\bnew\s+([A-Z][A-Za-z0-9_]*)")
MACRO_NAMED = re.compile(rb"^\s*(?:MATCHER|MATCHER_P\d*|ACTION|ACTION_P\d*)\(\s*([A-Za-z_]\w*)", re.M)
TEST_SUITE = re.compile(rb"^\s*(?:TEST|TEST_F)\(\s*([A-Z]\w*)\s*,", re.M)
INCLUDE = re.compile(rb'^\s*#\s*include\s+"([^"]+)"', re.M)
# Names too common or too short to rename without renaming the language.
LEFT_ALONE = {b"Test", b"T", b"Environment", b"Foo", b"Bar", b"Base", b"Derived"}


def sources(root):
    for folder, subfolders, names in os.walk(root):
        subfolders[:] = sorted(name for name in subfolders if not name.startswith("."))
        for name in sorted(names):
            if name.endswith(EXTENSIONS):
                yield os.path.join(folder, name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tree")
    parser.add_argument("params")
    parser.add_argument("--seed", type=int, default=20)
    parser.add_argument("--classes", type=int, default=150)
    parser.add_argument("--suites", type=int, default=60)
    parser.add_argument("--headers", type=int, default=6)
    parser.add_argument("--no-macro-named", action="store_true",
                        help="leave out the names given to MATCHER/ACTION macros (which paste them)")
    arguments = parser.parse_args()

    declared, after_new, macro_named, suites, headers = set(), set(), set(), set(), set()
    # Headers of the tree itself, not those of other libraries it may include.
    own_headers = set(os.path.splitext(os.path.basename(path))[0].encode() for path in sources(arguments.tree))
    for path in sources(arguments.tree):
        with open(path, "rb") as file:
            text = file.read()
        declared.update(DECLARED.findall(text))
        after_new.update(AFTER_NEW.findall(text))
        macro_named.update(MACRO_NAMED.findall(text))
        suites.update(TEST_SUITE.findall(text))
        for included in INCLUDE.findall(text):
            base = os.path.splitext(os.path.basename(included))[0]
            if re.fullmatch(rb"[a-z][a-z0-9_]*", base) and not base.startswith(b"g") and base in own_headers:
                headers.add(base)

    def usable(name):
        return len(name) > 2 and name not in LEFT_ALONE

    pick = random.Random(arguments.seed)
    chosen = set(name for name in after_new & declared if usable(name))
    rest = sorted(name for name in declared - chosen if usable(name))
    chosen.update(pick.sample(rest, min(arguments.classes, len(rest))))
    if not arguments.no_macro_named:
        chosen.update(name for name in macro_named if usable(name))
    free_suites = sorted(name for name in suites - chosen - declared if usable(name))
    chosen.update(pick.sample(free_suites, min(arguments.suites, len(free_suites))))
    chosen_headers = pick.sample(sorted(headers), min(arguments.headers, len(headers)))

    with open(arguments.params, "wb") as params:
        params.write(b"// Renames of identifiers of %s, made by scripts/rename-corpus.py.\n[subst]\n"
                     % arguments.tree.encode())
        for name in sorted(chosen):
            params.write(b"%s %sRn\n" % (name, name))
        for base in sorted(chosen_headers):
            params.write(b"%s %s_rn\n" % (base, base))
    print("%d renames: %d classes after 'new', %d macro-named, %d headers" % (
        len(chosen) + len(chosen_headers), len(after_new & chosen), len(macro_named & chosen),
        len(chosen_headers)))


if __name__ == "__main__":
    main()
