#!/usr/bin/env python3
"""Sets the compile errors of a migrated tree's build beside the error-class
hits the migration listed before it: which errors a hit named at the same
line, and which none did.

    scripts/compare-build-errors.py TREE BUILD.log MIGRATION.stderr

TREE is the migrated tree's root as the tool was given it; the build log is
the compiler's output (ninja -k 0 gives every error); the migration's
standard error holds the tool's listing (errors are always listed in full).
An error counts as named when an error-class hit stands on its line or on
one of the two lines after it (the compiler puts an error of a statement
that runs over several lines at its start), or when it names an identifier
that begins with a word that a macro-paste hit renamed in a pasted argument
(the name the macro made, spelled out elsewhere), or one that a macro-paste
hit of a renamed spelled-out name says a pasting call on that line makes, or one that holds a
word that a macro-paste hit renamed beside a ## of a definition. Prints the counts, then
each error that no hit named, with its message.
"""
import collections
import os
import re
import sys

QUOTED = re.compile(r"[‘'`]([A-Za-z_][A-Za-z0-9_:<>]*)[’']")
OPERAND_WORD = re.compile(r"^'([A-Za-z_][A-Za-z0-9_]*)' became '[^']*' beside '##' in a #define")
MADE_NAME = re.compile(r"^'([A-Za-z_][A-Za-z0-9_]*)' became '[^']*', but '[^']*' is a name that \w+\([^)]*\) on line (\d+)"
                       r" makes by pasting(?:, as does the call on line |, as do the calls on lines )?([\d, ]*)")
PASTED_WORD = re.compile(r"^'([A-Za-z_][A-Za-z0-9_]*)' became '[^']*' in argument \d+ of \w+, which the macro \([^)]*\) pastes")
LOCATED = re.compile(r"^(/[^:\s]+|[^:\s]+):(\d+):(\d+): (?:fatal )?(error|warning|note|fixed): (.*?)"
                     r"(?: \[([a-z-]+)\])?$")


def located(lines, severity, root):
    for line in lines:
        match = LOCATED.match(line)
        if match and match.group(4) == severity:
            path = os.path.relpath(os.path.realpath(match.group(1)), os.path.realpath(root))
            yield path, int(match.group(2)), match.group(5), match.group(6)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    root, build_log, migration = sys.argv[1:]
    with open(build_log, errors="replace") as file:
        errors = sorted(set((path, line, message) for path, line, message, _ in
                            located(file.read().splitlines(), "error", root)))
    pasted = set()
    operands = set()  # words renamed beside a ## of a definition
    made = collections.defaultdict(set)  # (path, line) of a pasting call -> the names it makes that were renamed
    with open(migration, errors="replace") as file:
        hits = collections.defaultdict(set)
        for path, line, message, check in located(file.read().splitlines(), "error", "."):
            place = os.path.relpath(path, root) if not path.startswith("..") else path
            hits[(place, line)].add(check)
            made_name = MADE_NAME.match(message)
            if check == "macro-paste" and made_name:
                for at in [made_name.group(2)] + re.findall(r"\d+", made_name.group(3)):
                    made[(place, int(at))].add(made_name.group(1))
            match = PASTED_WORD.match(message)
            if check == "macro-paste" and match:
                pasted.add(match.group(1))
            operand = OPERAND_WORD.match(message)
            if check == "macro-paste" and operand:
                operands.add(operand.group(1))

    def near_hit(path, line):
        return next(((path, at) for at in (line, line + 1, line + 2) if (path, at) in hits), None)

    def names_pasted(path, line, message):
        names = [identifier.split("::")[-1] for identifier in QUOTED.findall(message)]
        return (any(name in made.get((path, line), ()) for name in names) or
                any(name.startswith(word) and name != word for name in names for word in pasted) or
                any(word in name and name != word for name in names for word in operands))

    named = [error for error in errors if near_hit(error[0], error[1]) is not None]
    by_pasting = [error for error in errors if near_hit(error[0], error[1]) is None and names_pasted(*error)]
    lines = set((path, line) for path, line, _ in errors)
    print("compile errors: %d at %d lines" % (len(errors), len(lines)))
    print("named by an error-class hit at their statement: %d errors" % len(named))
    by_check = collections.Counter(check for path, line, _ in named for check in hits[near_hit(path, line)])
    print("  by the checks: " + ", ".join("%d %s" % (count, check) for check, count in by_check.most_common()))
    print("naming a name a macro pastes, of a renamed argument or operand (macro-paste hit): %d errors"
          % len(by_pasting))
    explained_lines = set((path, line) for path, line, _ in named + by_pasting)
    beside = [error for error in errors if error not in named and error not in by_pasting
              and (error[0], error[1]) in explained_lines]
    print("further errors on a line of those: %d" % len(beside))
    rest = [error for error in errors if error not in named and error not in by_pasting and error not in beside]
    print("others: %d errors" % len(rest))
    for path, line, message in rest:
        print("not named: %s:%d: %s" % (path, line, message))


if __name__ == "__main__":
    main()
