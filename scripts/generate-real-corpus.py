#!/usr/bin/env python3
"""Build a benchmark corpus from real C++ sources installed on this machine.

    python3 scripts/generate-real-corpus.py --out DIR [--copies 1] [--letter-share 2.5]
                                            [--substs 500] [--letters N] [--seed 1]

reads the C++ sources that the build machine's packages install:
  /usr/include/c++/12         libstdc++'s headers (g++ 12)
  /usr/lib/llvm-14/include    LLVM 14's headers (clang 14, llvm-14-dev)
  /usr/src/googletest         GoogleTest's and GoogleMock's sources (libgtest-dev)
  /usr/include/gtest          GoogleTest's headers (libgtest-dev)
(a folder that is missing is left out, and named on standard error), and writes
  DIR/params.par       the letters and substitutions of the corpus
  DIR/src/<source>/... a copy of each C++ file of these folders, with some real
                       class names rewritten to carry a letter's prefix ("ZOR",
                       some "HYD" and "HYDBRS"), so that about --letter-share
                       percent of all words name a letter. Files without one of
                       the tool's extensions (libstdc++'s <vector>, LLVM's .def
                       and .inc files) get ".h" appended. Files that hold a NUL
                       byte are left out. With --copies N the tree is written N
                       times, under src/copy1/ ... src/copyN/.
  DIR/params2.par ...  with --letters N only: more letters, until the tables
                       hold N, whose names appear nowhere in the sources ("ZOR"
                       and two of the sources' words, capitalised), so that
                       only the size of the tables differs from the corpus
                       without it; 20,000 a file, as a parameter file holds
                       less than a megabyte.

The letters are the rewritten class names ([interfaced] and [renamed], Public
and Protected, one in a hundred also in [letter_no_subst]); the [subst] entries
are real method names of the sources (words followed by "("), in the forms
`name`, `name(` and `name()`. The same sources and arguments always give the same
files, byte for byte: every choice is made from sorted lists and a seeded
random generator. The names of the parameter files written are printed on
standard output, one per line.
"""

import argparse
import collections
import os
import random
import re
import sys

SOURCE_ROOTS = (
    ("libstdc++", "/usr/include/c++/12"),
    ("llvm", "/usr/lib/llvm-14/include"),
    ("googletest", "/usr/src/googletest"),
    ("gtest", "/usr/include/gtest"),
)

# The extensions the tool takes from folders; other C++ files get ".h".
TOOL_EXTENSIONS = {".h", ".hh", ".hpp", ".hxx", ".h++", ".inl", ".ipp", ".tcc", ".c", ".cc", ".cpp", ".cxx", ".c++"}
OTHER_CPP_EXTENSIONS = {".def", ".inc", ""}

WORD = re.compile(rb"[A-Za-z0-9_]+")
CLASS_DECLARATION = re.compile(rb"\b(?:class|struct)\s+(?:alignas\([^)]*\)\s+)?([A-Z][A-Za-z0-9_]{3,})\s*(?:final\s*)?[:{<]")
METHOD_CALL = re.compile(rb"\b([a-z][A-Za-z0-9_]{4,})\(")
PREFIXES = (b"ZOR",) * 8 + (b"HYD", b"HYDBRS")
EXTRA_LETTERS_PER_FILE = 20000
LANDMARK_STARTS = (b"ZOR", b"HYD", b"KRN", b"GM", b"Create")


def source_files(roots):
    """(corpus path, real path) of every C++ text file under the roots, sorted."""
    result = []
    for label, root in roots:
        if not os.path.isdir(root):
            print(f"generate-real-corpus: {root} is missing, left out", file=sys.stderr)
            continue
        for folder, subfolders, names in os.walk(root, followlinks=True):
            subfolders.sort()
            for name in sorted(names):
                real = os.path.join(folder, name)
                extension = os.path.splitext(name)[1].lower()
                if extension in TOOL_EXTENSIONS:
                    copy_name = name
                elif extension in OTHER_CPP_EXTENSIONS and not name.startswith("."):
                    copy_name = name + ".h"
                else:
                    continue
                relative = os.path.relpath(os.path.join(folder, copy_name), root)
                result.append((os.path.join(label, relative), real))
    result.sort()
    return result


def read_texts(files):
    texts = []
    for corpus_path, real in files:
        with open(real, "rb") as stream:
            text = stream.read()
        if b"\0" in text or not text:
            continue
        texts.append((corpus_path, text))
    return texts


def word_counts(texts):
    counts = collections.Counter()
    for _, text in texts:
        counts.update(WORD.findall(text))
    return counts


def pick_letters(rng, texts, counts, share):
    """Class names to rewrite, until they make about share percent of the words."""
    declared = set()
    for _, text in texts:
        declared.update(CLASS_DECLARATION.findall(text))
    # Names that already start with a landmark would be read as prefixed words.
    candidates = sorted(name for name in declared if not name.startswith(LANDMARK_STARTS))
    rng.shuffle(candidates)
    total = sum(counts.values())
    wanted = total * share / 100
    cap = total * 0.002  # no single name may take more than 0.2% of the words
    chosen = []
    covered = 0
    for name in candidates:
        if covered >= wanted:
            break
        if counts[name] > cap:
            continue
        chosen.append(name)
        covered += counts[name]
    return sorted(chosen), covered, total


def pick_methods(rng, texts, counts, letter_stems, wanted):
    """Real method names (words called with "("), rarer ones first by chance."""
    called = set()
    for _, text in texts:
        called.update(METHOD_CALL.findall(text))
    total = sum(counts.values())
    candidates = sorted(name for name in called if name not in letter_stems and counts[name] <= total * 0.0005)
    rng.shuffle(candidates)
    return sorted(candidates[:wanted])


def new_names(rng, letters):
    """Each chosen class name's prefixed form, deterministic."""
    return {name: rng.choice(PREFIXES) + name for name in letters}


def rewrite(text, renames):
    return WORD.sub(lambda match: renames.get(match.group(0), match.group(0)), text)


def extra_letters(rng, counts, taken, wanted):
    """Made-up class names of two real words each, in no source, sorted."""
    vocabulary = sorted(word for word in counts if word[:1].isalpha() and len(word) >= 3)
    names = set()
    while len(names) < wanted:
        first, second = rng.choice(vocabulary), rng.choice(vocabulary)
        name = b"ZOR" + first[:1].upper() + first[1:] + second[:1].upper() + second[1:]
        if name not in counts and name not in taken:
            names.add(name)
    return sorted(names)


def extra_param_file(rng, names):
    lines = ["// More letters for the corpus built from real C++ sources, named nowhere in it.",
             "/* Generated by generate-real-corpus.py --letters */", ""]
    kinds = {name: (rng.random() < 0.6, rng.random() < 0.75) for name in names}
    for section, wanted in (("interfaced", True), ("renamed", False)):
        lines.append(f"[{section}]")
        lines += [f"{name.decode()} {'Public' if public else 'Protected'}"
                  for name in names for interfaced, public in [kinds[name]] if interfaced == wanted]
        lines.append("")
    return "\n".join(lines)


def param_file(rng, renames, methods):
    lines = ["// Migration tables of the corpus built from real C++ sources.",
             "/* Generated by generate-real-corpus.py */", "", "[framework]", "Libstdcxx LibstdcxxFw Core+Libstdcxx", ""]
    letters = sorted(renames.values())
    kinds = {name: (rng.random() < 0.6, rng.random() < 0.75) for name in letters}
    for section, wanted in (("interfaced", True), ("renamed", False)):
        lines.append(f"[{section}]")
        lines += [f"{name.decode()} {'Public' if public else 'Protected'}"
                  for name in letters for interfaced, public in [kinds[name]] if interfaced == wanted]
        lines.append("")
    lines.append("[letter_no_subst]")
    lines += [name.decode() for name in letters[7::100]]
    lines += ["", "[subst]"]
    for method in methods:
        name = method.decode()
        form = rng.random()
        if form < 0.5:
            lines.append(f"{name} {name}V2")
        elif form < 0.8:
            lines.append(f"{name}( {name}V2(")
        else:
            lines.append(f"{name}() {name}V2()")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description="Build a migration corpus from real C++ sources.")
    parser.add_argument("--out", required=True, help="folder to write params.par and src/ into")
    parser.add_argument("--copies", type=int, default=1, help="times the tree is written (default 1)")
    parser.add_argument("--letter-share", type=float, default=2.5,
                        help="percent of the words that name a letter (default 2.5)")
    parser.add_argument("--substs", type=int, default=500, help="number of [subst] entries (default 500)")
    parser.add_argument("--letters", type=int, default=0,
                        help="letters in the tables in all, the rest in params2.par (default: only the sources')")
    parser.add_argument("--seed", type=int, default=1, help="random seed (default 1)")
    args = parser.parse_args()
    if args.copies < 1 or args.substs < 0 or not 0 < args.letter_share < 50:
        parser.error("need at least one copy, no negative count and a share between 0 and 50")

    rng = random.Random(args.seed)
    texts = read_texts(source_files(SOURCE_ROOTS))
    if not texts:
        print("generate-real-corpus: no C++ sources found", file=sys.stderr)
        return 1
    counts = word_counts(texts)
    letters, covered, total = pick_letters(rng, texts, counts, args.letter_share)
    renames = new_names(rng, letters)
    methods = pick_methods(rng, texts, counts, set(letters), args.substs)

    os.makedirs(args.out, exist_ok=True)
    param_path = os.path.join(args.out, "params.par")
    with open(param_path, "w", encoding="ascii", newline="\n") as stream:
        stream.write(param_file(rng, renames, methods))
    for copy in range(1, args.copies + 1):
        base = os.path.join(args.out, "src", f"copy{copy}") if args.copies > 1 else os.path.join(args.out, "src")
        for corpus_path, text in texts:
            path = os.path.join(base, corpus_path)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as stream:
                stream.write(rewrite(text, renames))
    print(f"generate-real-corpus: {len(texts)} files, {sum(len(t) for _, t in texts) * args.copies / 1e6:.1f} MB, "
          f"{len(letters)} letters naming {100 * covered / total:.2f}% of {total} words, {len(methods)} substitutions",
          file=sys.stderr)
    print(param_path)
    if args.letters > len(letters):
        # A generator of its own, so that the corpus without it stays the same.
        extra_rng = random.Random(args.seed + 1)
        extras = extra_letters(extra_rng, counts, set(renames.values()), args.letters - len(letters))
        for index, start in enumerate(range(0, len(extras), EXTRA_LETTERS_PER_FILE), 2):
            extra_path = os.path.join(args.out, f"params{index}.par")
            with open(extra_path, "w", encoding="ascii", newline="\n") as stream:
                stream.write(extra_param_file(extra_rng, extras[start:start + EXTRA_LETTERS_PER_FILE]))
            print(extra_path)
        print(f"generate-real-corpus: {len(extras)} more letters in params2.par and after", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
