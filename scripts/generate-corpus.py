#!/usr/bin/env python3
"""Generate a deterministic corpus for migration benchmarks and end-to-end tests.

    python3 scripts/generate-corpus.py --out DIR [--megabytes 50] [--letters 2000]
                                       [--substs 500] [--seed 1]

writes
  DIR/params.par           a parameter file using every section; when the tables
                           do not fit one file (the reader takes fewer than
                           1,000,000 characters), the rest goes to params2.par,
                           params3.par, ... in that order
  DIR/src/<folders>/*.h, *.cpp
                           C++-like source files of 2 to 200 KB: includes,
                           comments, classes, functions, strings, indentation,
                           with a few percent of the words carrying a class-name
                           prefix ("ZOR", "HYD", "HYDBRS") and "new" before some
                           of them.

The same arguments always give the same files, byte for byte. The names of the
parameter files written are printed one per line on standard output.
"""

import argparse
import os
import random
import sys

# Stays well below the reader's limit of 999,999 characters.
MAX_PARAM_FILE_CHARS = 900_000

NOUNS = """Body Face Edge Plate Shell Vertex Loop Curve Surface Solid Sketch Point
Axis Plane Frame Mesh Node Link Joint Part Feature Hole Pocket Rib Slot Fillet
Chamfer Draft Pattern Mirror Offset Thread Spring Gear Shaft Bearing Bolt Nut
Screw Washer Pin Cam Lever Hinge Spline Conic Circle Ellipse Arc Line Ray Segment
Polygon Box Cylinder Cone Sphere Torus Wedge Prism Pyramid Volume Region Zone
Layer Group Set List Table Map Graph Tree Cell Grid Block Chunk Page Sheet View
Window Panel Dialog Button Menu Toolbar Cursor Selection Filter Sorter Parser
Reader Writer Stream Buffer Cache Pool Queue Stack Heap Index Key Value Record
Entry Item Element Attribute Property Parameter Constraint Dimension Tolerance
Material Texture Color Light Camera Scene Model Assembly Product Document
Session Context Manager Factory Builder Visitor Observer Handler Listener
Command Action Event Message Signal Timer Clock Thread Task Job Worker Server
Client Service Agent Proxy Adapter Bridge Decorator Facade Wrapper Helper Tool
Unit Measure Scale Angle Length Area Mass Force Torque Pressure Energy""".split()

VERBS = """get set add remove find compute update create build make init reset
clear load save read write open close start stop begin end apply check test
validate parse format convert copy move swap merge split join sort filter map
reduce count size resize insert erase push pop append prepend lock unlock wait
notify send receive register release attach detach enable disable show hide
draw paint render select pick hit trace scan visit accept reject handle
dispatch execute run process transform rotate translate scale project""".split()

ADJECTIVES = """new old current next previous first last main base default local
global temp max min total inner outer left right top bottom front back upper
lower active visible valid dirty cached shared unique raw fast slow""".split()

CPP_KEYWORDS = """int const return if else for while void auto static unsigned char
bool true false nullptr this class struct public private protected virtual
override double float long short size_t break continue switch case default
template typename namespace using inline explicit operator sizeof delete""".split()

COMMENT_WORDS = """the a an of to in is it that this for on with as are be by at
from or not we when which value returns if each all its object list function
check must only after before call called index count number first last new
used use here because otherwise until while so no see note also case""".split()

FOLDERS = """Geometry Topology Kernel Modeler Sketcher Assembly Drafting Visu
Interface Core Base System Data Model View Tools Utils Services Math Algo
Meshing Analysis Render Export Import Persist Licensing Network""".split()


def cumulative(weights):
    total = 0.0
    result = []
    for weight in weights:
        total += weight
        result.append(total)
    return result


def camel(words):
    return "".join(w[0].upper() + w[1:] for w in words)


class Names:
    """The vocabularies of identifiers, with a Zipf-like weighting."""

    def __init__(self, rng):
        self.rng = rng
        self.identifiers = self._make_identifiers(6000)
        self.types = [camel(rng.sample(NOUNS, rng.choice((1, 2)))) for _ in range(800)]
        self.types = sorted(set(self.types))
        self.id_weights = cumulative([1.0 / (rank + 1) for rank in range(len(self.identifiers))])
        self.type_weights = cumulative([1.0 / (rank + 1) ** 0.8 for rank in range(len(self.types))])

    def _make_identifiers(self, count):
        rng = self.rng
        seen = set()
        result = []
        while len(result) < count:
            kind = rng.random()
            if kind < 0.35:
                name = rng.choice(VERBS) + camel(rng.sample(NOUNS, rng.choice((1, 1, 2))))
            elif kind < 0.55:
                name = rng.choice(("i", "o", "io", "")) + camel([rng.choice(ADJECTIVES), rng.choice(NOUNS)])
                name = name[0].lower() + name[1:]
            elif kind < 0.70:
                name = "_" + rng.choice(("p", "")) + camel([rng.choice(NOUNS)] + ([rng.choice(NOUNS)] if rng.random() < 0.4 else []))
            elif kind < 0.85:
                name = "_".join(rng.sample([w.lower() for w in NOUNS + VERBS], rng.choice((1, 2, 2, 3))))
            elif kind < 0.92:
                name = rng.choice(("i", "j", "k", "n", "x", "y", "z", "p", "q", "it", "len", "pos", "idx"))
                name += str(rng.randrange(4)) if rng.random() < 0.3 else ""
            else:
                name = "k" + camel(rng.sample(NOUNS, 2))
            if name not in seen:
                seen.add(name)
                result.append(name)
        rng.shuffle(result)
        return result


class Tables:
    """Letters and substitutions, and the words by which the text refers to them."""

    def __init__(self, rng, letter_count, subst_count):
        self.rng = rng
        self.letters = self._make_letters(letter_count)
        # About one letter in a hundred is not to be substituted.
        self.no_subst = [name for name, _, _ in self.letters[7::100]]
        self.substs = self._make_substs(subst_count)

    def _unique_stem(self, seen):
        rng = self.rng
        while True:
            count = 1 if len(seen) < 2000 and rng.random() < 0.5 else rng.choice((2, 2, 3))
            stem = camel(rng.sample(NOUNS, count))
            if rng.random() < 0.08:
                stem += str(rng.randrange(2, 10))
            if stem not in seen:
                seen.add(stem)
                return stem

    def _make_letters(self, count):
        rng = self.rng
        seen = set()
        letters = []
        forms = (("ZOR", 50), ("ZORGM", 10), ("ZORKRN", 6), ("HYD", 14), ("HYDBRS", 12), ("", 3))
        prefixes = [p for p, _ in forms]
        weights = [w for _, w in forms]
        for _ in range(count):
            prefix = rng.choices(prefixes, weights)[0]
            stem = self._unique_stem(seen)
            name = prefix + stem
            interfaced = rng.random() < 0.6
            public = rng.random() < 0.75
            letters.append((name, interfaced, public))
        return letters

    def _make_substs(self, count):
        rng = self.rng
        substs = []
        keys = []
        known_keys = set()
        letter_names = [name for name, _, _ in self.letters]
        while len(substs) < count:
            kind = rng.random()
            if keys and kind < 0.12:
                # A further record for a known key: chains of several records.
                key = rng.choice(keys)
                word = key + rng.choice(("::", "->", "(", ".")) + camel([rng.choice(NOUNS)]) + rng.choice(("", "()", "("))
            elif kind < 0.50:
                key = rng.choice(VERBS) + camel(rng.sample(NOUNS, 2)) + "Old"
                word = key
            elif kind < 0.65:
                key = rng.choice(VERBS) + camel([rng.choice(NOUNS)]) + "Legacy"
                word = key + "()"
            elif kind < 0.80:
                key = camel(rng.sample(NOUNS, 2)) + "Util"
                word = key + "::" + rng.choice(VERBS) + camel([rng.choice(NOUNS)])
            elif kind < 0.88:
                key = "Old" + camel([rng.choice(NOUNS)]) + str(rng.randrange(100))
                word = key + "->" + rng.choice(VERBS) + "("
            elif kind < 0.94:
                key = rng.choice(letter_names)
                word = key + rng.choice(("", "::Instance", "*"))
            else:
                key = "OLD_" + rng.choice(NOUNS).upper() + "_" + str(rng.randrange(1000))
                word = key
            replacement = self._replacement_for(word)
            substs.append((word, replacement))
            if key not in known_keys:
                known_keys.add(key)
                keys.append(key)
        return substs

    def _replacement_for(self, word):
        rng = self.rng
        base = word.replace("Old", "New").replace("Legacy", "").replace("OLD_", "NEW_")
        if base == word:
            base = rng.choice(VERBS) + camel([rng.choice(NOUNS)]) + rng.choice(("", "()", "::Get()"))
        return base

    def param_files(self):
        """The parameter file texts, each under MAX_PARAM_FILE_CHARS characters."""
        entries = [("framework", f"{name} {camel([name])}Fw Core+{name}") for name in ("Geometry", "Topology", "Visu")]
        for section, wanted in (("interfaced", True), ("renamed", False)):
            entries += [(section, f"{name} {'Public' if public else 'Protected'}")
                        for name, interfaced, public in self.letters if interfaced == wanted]
        entries += [("letter_no_subst", name) for name in self.no_subst]
        entries += [("subst", f"{word} {replacement}") for word, replacement in self.substs]
        files = []
        lines = []
        size = 0
        section = None
        for entry_section, line in entries:
            if lines and size + len(line) + 40 > MAX_PARAM_FILE_CHARS:
                files.append("".join(lines))
                lines, size, section = [], 0, None
            if not lines:
                lines.append("// Migration tables of the generated corpus.\n/* Generated by generate-corpus.py */\n")
            if entry_section != section:
                lines.append(f"\n[{entry_section}]\n")
                section = entry_section
            lines.append(line + "\n")
            size += len(lines[-1]) + (len(lines[-2]) if len(lines) > 1 and lines[-2].startswith(("\n[", "//")) else 0)
        files.append("".join(lines))
        return files


class CodeWriter:
    """Blocks of C++-like code; files are made of blocks sampled with repetition."""

    def __init__(self, rng, names, tables):
        self.rng = rng
        self.names = names
        self.tables = tables
        letter_names = [name for name, _, _ in tables.letters]
        self.letter_names = letter_names
        self.prefixed_words = self._prefixed_forms(letter_names)
        self.subst_words = [word for word, _ in tables.substs]

    def _prefixed_forms(self, letter_names):
        """The forms in which real code names letters, and some prefixed non-letters."""
        rng = self.rng
        forms = []
        for name in letter_names:
            cut = name[3:] if name.startswith("ZOR") else name
            forms.append(name)
            forms.append(name)
            if rng.random() < 0.15:
                forms.append("Create" + cut)
            if rng.random() < 0.08:
                forms.append("ZORCreate" + cut)
            if rng.random() < 0.05:
                forms.append("ZORKRNCreate" + cut)
            if rng.random() < 0.05:
                forms.append(name + "Ptr")
        for _ in range(max(50, len(letter_names) // 5)):
            forms.append(rng.choice(("ZOR", "HYD", "HYDBRS", "ZORGM")) + camel(rng.sample(NOUNS, 2)))
        return forms

    # -- words -------------------------------------------------------------

    def ident(self):
        rng = self.rng
        roll = rng.random()
        if roll < 0.03:
            return rng.choice(self.prefixed_words)
        if roll < 0.034:
            return rng.choice(self.subst_words)
        return rng.choices(self.names.identifiers, cum_weights=self.names.id_weights)[0]

    def type_name(self):
        rng = self.rng
        roll = rng.random()
        if roll < 0.12:
            return rng.choice(self.letter_names)
        if roll < 0.45:
            return rng.choice(("int", "double", "bool", "unsigned int", "char", "size_t", "const char*", "void*", "float", "long"))
        return rng.choices(self.names.types, cum_weights=self.names.type_weights)[0]

    def literal(self):
        rng = self.rng
        roll = rng.random()
        if roll < 0.45:
            return str(rng.choice((0, 1, 2, 3, 4, 8, 10, 16, 100, 255, 1000, rng.randrange(100000))))
        if roll < 0.6:
            return f"{rng.random() * 100:.{rng.randrange(1, 6)}f}"
        if roll < 0.75:
            return rng.choice(("true", "false", "nullptr", "NULL"))
        if roll < 0.85:
            return "'" + rng.choice(("a", "\\n", "0", " ", "/", "\\\\", "x")) + "'"
        return '"' + " ".join(rng.choices(COMMENT_WORDS + [self.ident()], k=rng.randrange(1, 7))) + rng.choice(("", "\\n", ": %d", " %s")) + '"'

    def expr(self, depth=0):
        rng = self.rng
        roll = rng.random()
        if depth > 2 or roll < 0.3:
            return self.ident() if rng.random() < 0.7 else self.literal()
        if roll < 0.5:
            return f"{self.expr(depth + 1)} {rng.choice(('+', '-', '*', '/', '==', '!=', '<', '>=', '&&', '||', '&', '|'))} {self.expr(depth + 1)}"
        if roll < 0.7:
            return f"{self.ident()}({self.args(depth + 1)})"
        if roll < 0.8:
            return f"{self.ident()}{rng.choice(('->', '.'))}{self.ident()}({self.args(depth + 1)})"
        if roll < 0.86:
            return self.new_expr()
        if roll < 0.92:
            return f"{self.ident()}[{self.expr(depth + 1)}]"
        return f"static_cast<{self.type_name()}>({self.expr(depth + 1)})"

    def new_expr(self):
        rng = self.rng
        roll = rng.random()
        if roll < 0.55:
            return f"new {rng.choice(self.letter_names)}({self.args(2)})"
        if roll < 0.65:
            return f"new {rng.choice(self.prefixed_words)}"
        if roll < 0.70:
            return f"new\t {rng.choice(self.letter_names)}"
        if roll < 0.73:
            return f"new({rng.choice(self.letter_names)})"
        return f"new {self.type_name().split()[0].rstrip('*')}[{self.literal()}]"

    def args(self, depth):
        return ", ".join(self.expr(depth + 1) for _ in range(self.rng.choice((0, 1, 1, 2, 2, 3))))

    # -- lines and blocks --------------------------------------------------

    def statement(self, indent):
        rng = self.rng
        pad = "    " * indent
        roll = rng.random()
        if roll < 0.25:
            return f"{pad}{self.type_name()} {self.ident()} = {self.expr()};"
        if roll < 0.45:
            return f"{pad}{self.ident()}{rng.choice(('->', '.', '::'))}{self.ident()}({self.args(0)});"
        if roll < 0.55:
            return f"{pad}{self.ident()} {rng.choice(('=', '+=', '-=', '|='))} {self.expr()};"
        if roll < 0.63:
            return f"{pad}return {self.expr()};"
        if roll < 0.75:
            return f"{pad}// {self.comment_text()}"
        if roll < 0.80:
            return f"{pad}{self.ident()}({self.args(0)});  // {self.comment_text()}"
        if roll < 0.85:
            return f"{pad}{self.type_name()}* {self.ident()} = {self.new_expr()};"
        if roll < 0.90:
            return f'{pad}printf("{self.comment_text()} %d\\n", {self.ident()});'
        return f"{pad}{self.ident()}++;"

    def comment_text(self):
        rng = self.rng
        words = rng.choices(COMMENT_WORDS, k=rng.randrange(3, 12))
        if rng.random() < 0.3:
            words.insert(rng.randrange(len(words)), self.ident())
        return " ".join(words)

    def body(self, indent, lines):
        rng = self.rng
        out = []
        while len(out) < lines:
            roll = rng.random()
            pad = "    " * indent
            if indent < 4 and roll < 0.12:
                head = rng.choice((f"if ({self.expr()})", f"while ({self.expr()})",
                                   f"for (int {self.ident()} = 0; {self.ident()} < {self.expr()}; ++{self.ident()})"))
                out.append(f"{pad}{head} {{")
                out.extend(self.body(indent + 1, rng.randrange(1, 6)))
                out.append(f"{pad}}}" + (" else {" if rng.random() < 0.2 else ""))
                if out[-1].endswith("{"):
                    out.extend(self.body(indent + 1, rng.randrange(1, 4)))
                    out.append(f"{pad}}}")
            elif roll < 0.16:
                out.append("")
            else:
                out.append(self.statement(indent))
        return out

    def function_block(self):
        rng = self.rng
        owner = rng.choice(self.letter_names) if rng.random() < 0.3 else rng.choice(self.names.types)
        params = ", ".join(f"{rng.choice(('', 'const '))}{self.type_name()}{rng.choice((' ', '& ', '* '))}{self.ident()}"
                           for _ in range(rng.choice((0, 1, 2, 2, 3, 4))))
        lines = []
        if rng.random() < 0.5:
            lines += ["//" + "-" * 70, f"// {self.comment_text()}", "//" + "-" * 70]
        lines.append(f"{self.type_name()} {owner}::{self.ident()}({params}){rng.choice(('', ' const'))}")
        lines.append("{")
        lines += self.body(1, rng.randrange(3, 40))
        lines.append("}")
        lines.append("")
        return "\n".join(lines) + "\n"

    def class_block(self):
        rng = self.rng
        name = rng.choice(self.letter_names) if rng.random() < 0.4 else rng.choice(self.names.types)
        base = rng.choice(self.letter_names) if rng.random() < 0.4 else rng.choice(self.names.types)
        lines = [f"/**", f" * {self.comment_text()}", f" * {self.comment_text()}", " */",
                 f"class ExportedBy{rng.choice(FOLDERS)} {name} : public {base}", "{", "public:"]
        lines.append(f"    {name}();")
        lines.append(f"    virtual ~{name}();")
        for _ in range(rng.randrange(2, 15)):
            params = ", ".join(f"{self.type_name()} {self.ident()}" for _ in range(rng.choice((0, 1, 2))))
            lines.append(f"    {rng.choice(('', 'virtual ', 'static '))}{self.type_name()} {self.ident()}({params});")
        lines.append("")
        lines.append("private:")
        for _ in range(rng.randrange(1, 8)):
            lines.append(f"    {self.type_name()} _{self.ident().lstrip('_')};")
        lines.append("};")
        lines.append("")
        return "\n".join(lines) + "\n"

    def header_lines(self, folder, file_name):
        rng = self.rng
        lines = ["// COPYRIGHT 2026", "//=" + "=" * 70, f"// {file_name}", f"// {self.comment_text()}", "//=" + "=" * 70]
        for _ in range(rng.randrange(2, 14)):
            target = rng.choice(self.letter_names) if rng.random() < 0.4 else rng.choice(self.names.types)
            lines.append(f'#include "{target}.h"')
        lines.append("#include <string.h>")
        lines.append("")
        return "\n".join(lines) + "\n"


def file_sizes(rng, total_bytes):
    """Log-normal sizes between 2 KB and 200 KB adding up to about total_bytes."""
    sizes = []
    left = total_bytes
    while left > 0:
        size = int(min(200_000, max(2_000, rng.lognormvariate(9.8, 1.0))))
        size = min(size, max(2_000, left))
        sizes.append(size)
        left -= size
    return sizes


def write_sources(out_dir, rng, writer, total_bytes):
    functions = [writer.function_block() for _ in range(3000)]
    classes = [writer.class_block() for _ in range(600)]
    folders = [os.path.join(rng.choice(FOLDERS) + ".m", rng.choice(("src", "LocalInterfaces", "PublicInterfaces", "ProtectedInterfaces")),
                            *( [rng.choice(FOLDERS)] if rng.random() < 0.4 else []))
               for _ in range(60)]
    written = 0
    for index, size in enumerate(file_sizes(rng, total_bytes)):
        is_header = rng.random() < 0.3
        base_name = rng.choice(writer.letter_names if rng.random() < 0.5 else writer.names.types) + str(index)
        file_name = base_name + (".h" if is_header else ".cpp")
        folder = os.path.join(out_dir, "src", rng.choice(folders))
        parts = [writer.header_lines(folder, file_name)]
        length = len(parts[0])
        pool = classes if is_header else functions
        while length < size:
            block = rng.choice(pool) if rng.random() < 0.85 else rng.choice(classes if pool is functions else functions)
            parts.append(block)
            length += len(block)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, file_name), "w", encoding="ascii", newline="\n") as stream:
            stream.write("".join(parts))
        written += length
    return written


def main():
    parser = argparse.ArgumentParser(description="Generate a deterministic migration corpus.")
    parser.add_argument("--out", required=True, help="folder to write params.par and src/ into")
    parser.add_argument("--megabytes", type=float, default=50, help="size of the source tree (default 50)")
    parser.add_argument("--letters", type=int, default=2000, help="number of letters (default 2000)")
    parser.add_argument("--substs", type=int, default=500, help="number of substitutions (default 500)")
    parser.add_argument("--seed", type=int, default=1, help="random seed (default 1)")
    args = parser.parse_args()
    if args.letters < 10 or args.substs < 1 or args.megabytes <= 0:
        parser.error("need at least 10 letters, 1 substitution and a positive size")

    rng = random.Random(args.seed)
    names = Names(rng)
    tables = Tables(rng, args.letters, args.substs)
    writer = CodeWriter(rng, names, tables)

    os.makedirs(args.out, exist_ok=True)
    param_paths = []
    for index, text in enumerate(tables.param_files()):
        path = os.path.join(args.out, "params.par" if index == 0 else f"params{index + 1}.par")
        with open(path, "w", encoding="ascii", newline="\n") as stream:
            stream.write(text)
        param_paths.append(path)
    write_sources(args.out, rng, writer, int(args.megabytes * 1_000_000))
    for path in param_paths:
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
