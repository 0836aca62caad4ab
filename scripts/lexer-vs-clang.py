#!/usr/bin/env python3
"""The audit's lexer against libclang's tokens: the class of every word of real
C++ sources (code, comment, string, include), as the tool's lexer gives it and
as clang's own lexer sees it.

    python3 scripts/lexer-vs-clang.py --places build/dev/tests/lexer_places
                                      [--sample N] [--seed S] [--show N] [ROOT...]

ROOTs default to libstdc++'s headers, GoogleTest's sources and LLVM's headers
(Debian's g++-12, googletest and llvm-14-dev). --sample takes N files of each
root, picked by the seed, instead of all. A word is a run of keyword
characters, compared at its first character. Exits 1 when a word is
misclassified, and shows the first --show of them.

    python3 scripts/lexer-vs-clang.py --leave build/dev/bin/zorkrn-migrate [--sample N] [ROOT...]

checks the tool's --leave=comments,strings,includes instead: a parameter file
renames --renames of the files' most frequent words, each to a word of the
same length (so that the migrated text lines up with the source byte for
byte), and every byte the tool changes must be code as clang sees it. Exits 1
when a change falls in a left context, or when the run proves nothing (no
change in code with --leave, none outside code without it).

clang's tokens (comments included) give the comments, the literals and the
words of code. The rest is read from the tokens here: a directive is a '#' (or
'%:') that no other token precedes on its logical line; the operands of an
include directive and of __has_include(...) are the include class, a <...>
header name up to its '>' (clang's raw lexer does not know header names). A
literal's encoding prefix is a part of it, its user-defined suffix code.
"""

import argparse
import bisect
import collections
import os
import random
import re
import subprocess
import sys

try:
    import clang.cindex as cindex
except ImportError:  # an interpreter of its own, beside Debian's python3-clang-14
    sys.path.append("/usr/lib/python3/dist-packages")
    import clang.cindex as cindex

ROOTS = ["/usr/include/c++/12", "/usr/src/googletest", "/usr/lib/llvm-14/include"]
SOURCE_ENDINGS = (".h", ".hpp", ".hh", ".tcc", ".cc", ".cpp", ".cxx", ".inc", ".def")
CLANG_ARGS = ["-x", "c++", "-std=c++17", "-nostdinc", "-nostdinc++", "-fsyntax-only"]
NAMES = {"c": "code", "m": "comment", "s": "string", "i": "include"}
WORD_START = re.compile(rb"(?<![A-Za-z0-9_])[A-Za-z0-9_]")
SPLICE = re.compile(rb"\\[ \t\f\v]*\r?\n")
LEADING_SPLICES = re.compile(rb"(?:\\[ \t\f\v]*\r?\n)*")
LITERAL_START = re.compile(rb"(?:u8|[uUL])?R?['\"]")
INCLUDES = {"include", "include_next", "import"}
HAS_INCLUDE = {"__has_include", "__has_include_next"}


def sources(root):
    """The C++ files under root; under a C++ library's folder, also those
    without an ending (<vector>)."""
    found = []
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            if name.endswith(SOURCE_ENDINGS) or ("/c++/" in path and "." not in name):
                found.append(path)
    return sorted(found)


def ends_line(gap):
    """True when the text between two tokens holds a newline that no
    backslash continues."""
    return b"\n" in SPLICE.sub(b"", gap)


class Reference:
    """The class of each byte of one file, from clang's tokens."""

    def __init__(self, index, path, text):
        unit = index.parse(path, args=CLANG_ARGS, options=cindex.TranslationUnit.PARSE_INCOMPLETE
                           | cindex.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES)
        extent = unit.get_extent(path, (0, len(text)))
        self.text = text
        self.tokens = [(token.kind.name, token.extent.start.offset, token.extent.end.offset)
                       for token in unit.get_tokens(extent=extent)]
        # Outside every token, a word can only be in a comment.
        self.classes = bytearray(b"m" * len(text))
        for kind, start, end in self.tokens:
            self.classes[start:end] = self.token_class(kind, start, end)
        self.mark_directives()

    def token_class(self, kind, start, end):
        spelling = self.text[start:end]
        # A token's extent begins with the continuations before it.
        lead = LEADING_SPLICES.match(spelling).end()
        if lead:
            return b"c" * lead + self.token_class(kind, start + lead, end)
        if kind == "COMMENT":
            return b"m" * len(spelling)
        # A literal, or one left open (clang's unknown token, a punctuation).
        if kind in ("LITERAL", "PUNCTUATION") and LITERAL_START.match(spelling):
            close = max(spelling.rfind(b'"'), spelling.rfind(b"'")) + 1
            if kind == "PUNCTUATION" or close <= 1:
                close = len(spelling)
            return b"s" * close + b"c" * (len(spelling) - close)
        return b"c" * len(spelling)

    def spelling(self, position):
        _, start, end = self.tokens[position]
        return SPLICE.sub(b"", self.text[start:end]).decode("latin-1")

    def mark_directives(self):
        at_line_start = True
        previous_end = 0
        for position, (kind, start, end) in enumerate(self.tokens):
            if ends_line(self.text[previous_end:start]):
                at_line_start = True
            previous_end = end
            if kind == "COMMENT":
                continue
            if at_line_start and self.spelling(position) in ("#", "%:"):
                self.mark_directive(position)
            at_line_start = False

    def directive_tokens(self, hash_position):
        """The positions of the tokens after the '#' on its logical line,
        comments left out."""
        found = []
        previous_end = self.tokens[hash_position][2]
        for position in range(hash_position + 1, len(self.tokens)):
            kind, start, end = self.tokens[position]
            if ends_line(self.text[previous_end:start]):
                break
            previous_end = end
            if kind != "COMMENT":
                found.append(position)
        return found

    def mark_directive(self, hash_position):
        rest = self.directive_tokens(hash_position)
        if not rest:
            return
        if self.spelling(rest[0]) in INCLUDES:
            self.mark_operand(rest[1:])
        for index, position in enumerate(rest):
            if self.spelling(position) in HAS_INCLUDE and index + 1 < len(rest) \
                    and self.spelling(rest[index + 1]) == "(":
                self.mark_operand(self.parenthesised(rest[index + 2:]))

    def parenthesised(self, positions):
        depth = 1
        for index, position in enumerate(positions):
            spelling = self.spelling(position)
            depth += {"(": 1, ")": -1}.get(spelling, 0)
            if depth == 0:
                return positions[:index]
        return positions

    def mark_operand(self, positions):
        for position in positions:
            _, start, end = self.tokens[position]
            self.classes[start:end] = b"i" * (end - start)
        if positions and self.spelling(positions[0]) == "<":
            start = self.tokens[positions[0]][1]
            line_end = self.text.find(b"\n", start)
            close = self.text.find(b">", start, len(self.text) if line_end < 0 else line_end)
            if close >= 0:
                self.classes[start:close + 1] = b"i" * (close + 1 - start)


def tool_classes(places, paths):
    """{path: letters} from the lexer_places program."""
    output = subprocess.run([places] + paths, stdout=subprocess.PIPE, check=True).stdout
    lines = output.split(b"\n")
    return {lines[index].decode(): lines[index + 1].decode("ascii") for index in range(0, len(lines) - 1, 2)}


def line_and_column(text, offset):
    line_start = text.rfind(b"\n", 0, offset) + 1
    return text.count(b"\n", 0, offset) + 1, offset - line_start + 1


def same_length_name(name):
    """Another identifier as long as name."""
    return name[:-1] + (b"Q" if name[-1:] != b"Q" else b"Z")


def write_renames(texts, count, params):
    """A [subst] file of the count words met most often in texts."""
    words = collections.Counter()
    for text in texts:
        words.update(re.findall(rb"(?<![A-Za-z0-9_])[A-Za-z_][A-Za-z0-9_]{2,}", text))
    with open(params, "wb") as file:
        file.write(b"[subst]\n")
        for word, _ in sorted(words.most_common(count)):
            file.write(b"%s %s\n" % (word, same_length_name(word)))


def migrated(tool, params, path, leave):
    command = [tool, "-q", "--no-warn=all", "-p", params, "--stdout", path] + (
        ["--leave=comments,strings,includes"] if leave else [])
    return subprocess.run(command, stdout=subprocess.PIPE, check=True).stdout


def check_leave(tool, paths, renames):
    """0 when --leave changes only code on every file of paths, and proves it."""
    import tempfile
    texts = {}
    for path in paths:
        with open(path, "rb") as file:
            texts[path] = file.read()
    index = cindex.Index.create()
    changed = collections.Counter()  # (leave, class) -> bytes changed
    shown = 0
    with tempfile.TemporaryDirectory() as folder:
        params = os.path.join(folder, "renames.par")
        write_renames(texts.values(), renames, params)
        for path in paths:
            text = texts[path]
            classes = Reference(index, path, text).classes
            for leave in (False, True):
                output = migrated(tool, params, path, leave)
                if len(output) != len(text):
                    sys.exit("lexer-vs-clang: %s: the same-length renames changed its size" % path)
                for offset in range(len(text)):
                    if output[offset] == text[offset]:
                        continue
                    letter = chr(classes[offset])
                    changed[(leave, letter)] += 1
                    if leave and letter != "c" and shown < 20:
                        shown += 1
                        line, column = line_and_column(text, offset)
                        print("%s:%d:%d: changed inside a %s" % (path, line, column, NAMES[letter]))
    left = sum(count for (leave, letter), count in changed.items() if leave and letter != "c")
    print("%d files, %d renames; without --leave %s bytes changed; with it %d in code, %d in left contexts" % (
        len(paths), renames, ", ".join("%d %s" % (changed[(False, c)], NAMES[c]) for c in "cmsi"),
        changed[(True, "c")], left))
    proves = changed[(True, "c")] > 0 and all(changed[(False, c)] > 0 for c in "msi")
    if not proves:
        print("lexer-vs-clang: the sample proves nothing: some context saw no change")
    return 1 if left or not proves else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--places", help="the lexer_places program")
    parser.add_argument("--leave", metavar="TOOL", help="check zorkrn-migrate's --leave instead")
    parser.add_argument("--renames", type=int, default=400, help="words renamed with --leave")
    parser.add_argument("--sample", type=int, default=0, help="files of each root (0: all)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--show", type=int, default=20, help="misclassified words to show")
    parser.add_argument("roots", nargs="*", default=ROOTS)
    args = parser.parse_args()

    paths = []
    for root in args.roots:
        found = sources(root)
        if not found:
            sys.exit("lexer-vs-clang: no C++ files under %s" % root)
        if args.sample and len(found) > args.sample:
            found = sorted(random.Random(args.seed).sample(found, args.sample))
        paths += found
    if args.leave:
        return check_leave(args.leave, paths, args.renames)
    if not args.places:
        parser.error("--places or --leave is required")
    tool = {}
    for first in range(0, len(paths), 200):
        tool.update(tool_classes(args.places, paths[first:first + 200]))

    index = cindex.Index.create()
    compared = collections.Counter()
    wrong = collections.Counter()
    shown = 0
    for path in paths:
        with open(path, "rb") as file:
            text = file.read()
        reference = Reference(index, path, text)
        letters = tool[path]
        starts = [match.start() for match in WORD_START.finditer(text)]
        if len(starts) != len(letters):
            sys.exit("lexer-vs-clang: %s: %d words, but %d classes" % (path, len(starts), len(letters)))
        for offset, letter in zip(starts, letters):
            expected = chr(reference.classes[offset])
            compared[expected] += 1
            if letter == expected:
                continue
            wrong[(expected, letter)] += 1
            if shown < args.show:
                shown += 1
                line, column = line_and_column(text, offset)
                line_text = text[offset - column + 1:].split(b"\n", 1)[0].decode("latin-1")
                print("%s:%d:%d: %s, the lexer says %s: %s" % (path, line, column, NAMES[expected],
                                                             NAMES[letter], line_text.strip()[:100]))

    total_wrong = sum(wrong.values())
    print("%d files, %d words compared (%s); %d misclassified%s" % (
        len(paths), sum(compared.values()),
        ", ".join("%d %s" % (compared[c], NAMES[c]) for c in "cmsi"), total_wrong,
        "".join("; %d %s as %s" % (count, NAMES[e], NAMES[t]) for (e, t), count in sorted(wrong.items()))))
    return 1 if total_wrong else 0


if __name__ == "__main__":
    sys.exit(main())
