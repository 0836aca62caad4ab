"""The checks of the whole tree: macro-paste (arguments that a macro pastes
or stringizes, operands of ## in a definition), include-not-selected and
include-missing, with .inc files among the default extensions."""
import json
import os
import re
import unittest

import jsonschema

from tool_test_support import ToolTestCase, load_schema, make_tree

TREE_PARAMS = b"""[interfaced]
ZORBody Public
[subst]
WARNING ALERT
EqualsSumOf AddsUpTo
Prefix Start
Plain Simple
FooMatcherP FooMatcherPRn
RealMatcherP RealMatcherPRn
"""

MACROS = b"""#define LOG_WARNING 1
#define LOG(severity) LOG_##severity
#define NAME_OF(x) #x
#define MATCHER_P(name, p0, description) \\
  MAKE_MATCHER(name, name##MatcherP, description, p0)
#define WRAP(a, b) LOG(a) + b
#define JOIN(x) Prefix ## x
#define PRINT(fmt, ...) printf(fmt, ## __VA_ARGS__)
#define SAME(x) (x)
#define BOTH(a) NAME_OF(a) + LOG(a)
#define PAIR(a, b) class a##_##b##_Test {}
"""

# (source line, the macro-paste warning's column, or None for none).
CALLS = [
    (b"int a = LOG(WARNING);", 13),
    (b"const char* s = NAME_OF(WARNING);", 25),
    (b"MATCHER_P(EqualsSumOf, x, \"\") { return true; }", 11),
    (b"MATCHER_P(n, EqualsSumOf, \"\") { return true; }", None),
    (b"int b = WRAP(WARNING, 2);", 14),
    (b"int c = WRAP(1, WARNING);", None),
    (b"int d = LOG(  (WARNING) );", 16),
    (b"int e = PRINT(\"x\", WARNING);", None),
    (b"int f = SAME(WARNING);", None),
    (b"int g = LOG (\n  WARNING);", 3),
    (b"// LOG(WARNING) in a comment", None),
    (b"int h = BOTH(WARNING);", 14),
    (b"PAIR(WARNING, x);", 6),
]

WARNING = re.compile(rb"^(.+?):(\d+):(\d+): (?:error|warning|note): (.*) \[([a-z-]+)\]$", re.M)


def warnings(result, check):
    return [(m[0].decode(), int(m[1]), int(m[2]), m[3].decode()) for m in WARNING.findall(result.stderr)
            if m[4] == check.encode()]


class TreeCheckCase(ToolTestCase):
    def setUp(self):
        super().setUp()
        with open(self.params, "wb") as file:
            file.write(TREE_PARAMS)


class MacroPasteTest(TreeCheckCase):
    def test_arguments_that_a_macro_pastes_or_stringizes_are_named(self):
        files = {"src/macros.h": MACROS}
        for index, (line, _) in enumerate(CALLS):
            files["src/use%02d.cpp" % index] = b'#include "macros.h"\n' + line + b"\n"
        make_tree(self.dir, files)
        found = warnings(self.run_tool("--check", "src"), "macro-paste")
        for index, (line, column) in enumerate(CALLS):
            with self.subTest(line=line):
                at = [(row, col) for path, row, col, _ in found if path == "src/use%02d.cpp" % index]
                expected_row = 3 if b"\n" in line else 2
                self.assertEqual(at, [] if column is None else [(expected_row, column)])
        log = [w for w in found if w[0] == "src/use00.cpp"][0]
        self.assertEqual(log[3], "'WARNING' became 'ALERT' in argument 1 of LOG, which the macro (src/macros.h:2) "
                                 "pastes (##) into 'LOG_WARNING', a name that code of the tree spells out, which "
                                 "keeps the old name; the build will likely fail here. Rename 'LOG_WARNING' there "
                                 "too, or keep this name out of the parameter file")
        result = self.run_tool("-i", "src")
        self.assertStatus(result, 5)
        self.assertIn(b"src/use00.cpp:2:13: error: ", result.stderr)
        # Handed on both to a macro that stringizes and to one that pastes.
        self.assertIn(b"src/use11.cpp:2:14: error: 'WARNING' became 'ALERT' in argument 1 of BOTH", result.stderr)
        # Names joined of two arguments are rarely spelled out: a warning.
        self.assertIn(b"src/use12.cpp:2:6: warning: 'WARNING' became 'ALERT' in argument 1 of PAIR, which the macro "
                      b"(src/macros.h:11) pastes (##) with its other arguments", result.stderr)
        # A stringized argument changes a text only.
        self.assertIn(b"src/use01.cpp:2:25: warning: 'WARNING' became 'ALERT' in argument 1 of NAME_OF, which the "
                      b"macro (src/macros.h:3) stringizes (#)", result.stderr)

    def test_a_pasted_argument_is_an_error_only_where_an_old_made_name_is_spelled_out(self):
        # (files beside the macros, extra [subst] lines, the severity of the hit in use.cpp).
        macros = (b"#define LOG(severity) LOG_##severity\n"
                  b"#define MATCHER_P(name, p0, description) \\\n"
                  b"  MAKE_MATCHER(name, name##MatcherP, description, p0)\n"
                  b"#define STATE_(n) state_##n##_\n#define SUITE_P(n) static int STATE_(n)\n"
                  b"#define TEST_P2(n, t) int gtest_##t##_defined_ = STATE_(n)\n"
                  b"#define ONE(x) LOG(x ## _1)\n#define NUM(x) A ## x ## B ## C\n")
        cases = [
            ({"use.cpp": b"int a = LOG(WARNING);\n", "log.h": b"#define LOG_WARNING 1\n"}, b"", "error"),
            ({"use.cpp": b"int a = LOG(WARNING);\n", "other.cpp": b"int b = LOG(WARNING);\n"}, b"", "warning"),
            ({"use.cpp": b"int a = LOG(WARNING);\n", "log.h": b"#define LOG_WARNING 1\n"},
             b"LOG_WARNING LOG_ALERT\n", "warning"),
            ({"use.cpp": b"int a = LOG(WARNING);\n", "log.h": b"#define LOG_WARNING 1\n"},
             b"LOG_WARNING LOG_OTHER\n", "error"),
            ({"use.cpp": b'MATCHER_P(EqualsSumOf, x, "") { return true; }\n',
              "other.cpp": b"EqualsSumOfMatcherP<int> m(1);\n"}, b"", "error"),
            ({"use.cpp": b'MATCHER_P(EqualsSumOf, x, "") { return true; }\n'}, b"", "warning"),
            ({"use.cpp": b"SUITE_P(WARNING);\nTEST_P2(WARNING, Plain);\n"}, b"", "warning"),
            ({"use.cpp": b"SUITE_P(WARNING);\n", "other.cpp": b"int x = state_WARNING_;\n"}, b"", "error"),
            ({"use.cpp": b"int a = ONE(WARNING);\n"}, b"", "error"),
            ({"use.cpp": b"int a = NUM(WARNING);\n"}, b"", "error"),
            # A made name in a comment, a string or beside ## is not spelled out.
            ({"use.cpp": b'int a = LOG(WARNING); // LOG_WARNING\nconst char* s = "LOG_WARNING";\n',
              "m.h": b"#define X(a) LOG_WARNING ## a\n"}, b"", "warning"),
        ]
        for files, params, severity in cases:
            with self.subTest(files=files, params=params):
                make_tree(self.dir, {"src/macros.h": macros, **{"src/" + name: text for name, text in files.items()}})
                with open(self.params, "wb") as file:
                    file.write(TREE_PARAMS + params)
                result = self.run_tool("--check", "--max-listed", "0", "src")
                hits = re.findall(rb"^src/use\.cpp:1:\d+: (error|warning): .*\[macro-paste\]$", result.stderr, re.M)
                self.assertEqual(hits, [severity.encode()], result.stderr)
                self.assertStatus(result, 5 if severity == "error" else 1)  # 1: files would change
                for name in files:
                    os.remove(os.path.join(self.dir, "src", name))

    def test_stdout_reads_the_macros_of_its_one_text(self):
        text = b"#define LOG(severity) LOG_##severity\n#define LOG_WARNING 1\nint a = LOG(WARNING);\n"
        make_tree(self.dir, {"src/one.cpp": text, "src/two.cpp": text.replace(b"#define LOG_WARNING 1\n", b"")})
        for name, line, severity in (("one.cpp", b"3", b"error"), ("two.cpp", b"2", b"warning")):
            with self.subTest(name=name):
                result = self.run_tool("--stdout", "src/" + name, cwd=self.dir)
                self.assertIn(b"src/" + name.encode() + b":" + line + b":13: " + severity + b": 'WARNING' became 'ALERT' in "
                              b"argument 1 of LOG", result.stderr)
                self.assertStatus(result, 5 if severity == b"error" else 0)
        piped = self.run_tool("--stdout", "-", input=text)
        self.assertIn(b"-:3:13: error: 'WARNING' became 'ALERT'", piped.stderr)

    def test_a_replacement_beside_a_paste_in_a_definition_is_named(self):
        make_tree(self.dir, {"src/m.h": MACROS + b"#define AFTER(x) x##Prefix\n#define NOT(x) Prefix + x\n"
                                                  b"#define CONT(x) x \\\n  ## Prefix\n"})
        found = warnings(self.run_tool("--check", "src"), "macro-paste")
        self.assertEqual([(row, col) for _, row, col, _ in found], [(7, 17), (12, 21), (15, 6)])
        self.assertIn("'Prefix' became 'Start' beside '##' in a #define", found[0][3])

    def test_a_renamed_name_that_a_macro_makes_by_pasting_is_named(self):
        make_tree(self.dir, {"src/macros.h": MACROS,
                             "src/use.cpp": b'MATCHER_P(Foo, x, "") { return true; }\n'
                                            b"FooMatcherP<int> made(1);\nRealMatcherP<int> real;\n"})
        found = warnings(self.run_tool("--check", "src"), "macro-paste")
        made = [(row, col, message) for path, row, col, message in found if path == "src/use.cpp"]
        self.assertEqual([(row, col) for row, col, _ in made], [(2, 1)])
        self.assertIn("'FooMatcherP' became 'FooMatcherPRn', but 'FooMatcherP' is a name that MATCHER_P(Foo) on "
                      "line 1 makes by pasting", made[0][2])

    def test_every_call_that_makes_a_renamed_name_is_named(self):
        # The build fails at each call that goes on making the old name, not only at the first.
        for calls, named in ((b'MATCHER_P(Foo, x, "") { return true; }\n', "on line 1 makes by pasting, and"),
                             (b'MATCHER_P(Foo, x, "") { return true; }\n\nMATCHER_P(Foo, y, "") { return 1; }\n',
                              "on line 1 makes by pasting, as does the call on line 3, and"),
                             (b'MATCHER_P(Foo, x, "")\n{}\nMATCHER_P(Foo, y, "")\n{}\nMATCHER_P(Foo, z, "") {}\n',
                              "on line 1 makes by pasting, as do the calls on lines 3, 5, and")):
            with self.subTest(named=named):
                make_tree(self.dir, {"src/macros.h": MACROS, "src/use.cpp": calls + b"FooMatcherP<int> made(1);\n"})
                found = warnings(self.run_tool("--check", "src"), "macro-paste")
                made = [message for path, _, _, message in found if path == "src/use.cpp" and "MatcherPRn" in message]
                self.assertEqual(len(made), 1, found)
                self.assertIn(named, made[0])

    def test_macros_defined_in_another_selected_file_count_and_no_warn_turns_it_off(self):
        make_tree(self.dir, {"lib/macros.h": MACROS, "app/a.cpp": b"int a = LOG(WARNING);\n"})
        found = warnings(self.run_tool("--check", "lib", "app"), "macro-paste")
        self.assertEqual([path for path, _, _, _ in found], ["lib/macros.h", "app/a.cpp"])
        self.assertEqual(warnings(self.run_tool("--check", "app"), "macro-paste"), [])
        self.assertEqual(warnings(self.run_tool("--check", "--no-warn=macro-paste", "lib", "app"), "macro-paste"),
                         [])

    def test_the_names_code_spells_out_are_read_only_when_a_pasted_argument_changes(self):
        """The second read of the selection, for the made names that code
        spells out, is owed only to a replacement in a pasted argument; -i
        reads them before it rewrites any source."""
        make_tree(self.dir, {"lib/macros.h": b"#define LOG(severity) LOG_##severity\n",
                             "app/a.cpp": b"int a = LOG(Other);\nint x = Plain;\n"})
        log = self.path("trace")
        for mode, pasted, reads in [("--check", False, 2), ("--check", True, 3), ("-i", False, 3)]:
            with self.subTest(mode=mode, pasted=pasted):
                with open(self.params, "wb") as file:
                    file.write(b"[subst]\nPlain Simple\n" + (b"Other Else\n" if pasted else b""))
                result = self.run_tool_traced(log, ["-e", "trace=openat"], mode, "lib", "app")
                self.assertIn(result.returncode, (0, 1), result.stderr)
                with open(log) as trace:
                    opened = [line for line in trace if '"app/a.cpp", O_RDONLY' in line]
                self.assertEqual(len(opened), reads, opened)
                self.assertEqual(bool(warnings(result, "macro-paste")), pasted, result.stderr)
                make_tree(self.dir, {"app/a.cpp": b"int a = LOG(Other);\nint x = Plain;\n"})


    def test_a_file_the_first_pass_finds_unchanged_is_not_read_again(self):
        """The first pass migrates what it reads: a file that stays as it is,
        with no word after 'new' that a [subst] entry names, is read once;
        one that changes, or keeps such a word, or that -o copies, twice."""
        make_tree(self.dir, {"lib/macros.h": b"#define LOG(severity) LOG_##severity\n",
                             "app/same.cpp": b"int y = LOG(Kept);\nauto* p = new Thing;\n",
                             "app/new.cpp": b"auto* q = new Plain;\n",
                             "app/changes.cpp": b"int x = Plain;\n"})
        with open(self.params, "wb") as file:
            file.write(b"[subst]\nPlain Simple\n")
        log = self.path("trace")
        for mode, reads in [(["--check"], {"same": 1, "new": 2, "changes": 2}),
                            (["-o", self.path("out")], {"same": 2, "new": 2, "changes": 2})]:
            with self.subTest(mode=mode[0]):
                result = self.run_tool_traced(log, ["-e", "trace=openat"], *mode, "lib", "app")
                self.assertIn(result.returncode, (1, 5), result.stderr)
                self.assertIn(b"'new Plain' keeps its old name", result.stderr)
                with open(log) as trace:
                    lines = trace.readlines()
                for name, count in reads.items():
                    opened = [line for line in lines if '"app/%s.cpp", O_RDONLY' % name in line]
                    self.assertEqual(len(opened), count, (name, opened))

    def test_many_made_names_asked_get_the_answers_of_one_read_of_them_all(self):
        """A run looks for the first names asked one by one, then reads them
        all (at once where most files change): past that point, and with any
        -j, -i, which reads them all at once, the spelled-out old names are
        told alike."""
        count = 12
        with open(self.params, "wb") as file:
            file.write(b"[subst]\n" + b"".join(b"A%d B%d\n" % (n, n) for n in range(count)))
        expected = ["error" if n % 2 == 0 else "warning" for n in range(count)]
        for changing, args in [(0, ["--check", "-j1"]), (0, ["--check", "-j4"]), (100, ["--check", "-j1"]),
                               (0, ["-i"])]:
            make_tree(self.dir, {"lib/macros.h": b"#define LOG(s) LOG_##s\n",
                                 "lib/log.h": b"".join(b"int LOG_A%d;\n" % n for n in range(0, count, 2)),
                                 "app/a.cpp": b"".join(b"int v%d = LOG(A%d);\n" % (n, n) for n in range(count))})
            make_tree(self.dir, {"app/more%03d.cpp" % n: b"int w = A1;\n" for n in range(changing)})
            with self.subTest(args=args, changing=changing):
                result = self.run_tool(*args, "lib", "app")
                found = [(row, message) for path, row, _, message in warnings(result, "macro-paste")
                         if path == "app/a.cpp"]
                severities = re.findall(rb"app/a\.cpp:\d+:\d+: (error|warning): 'A\d+' became", result.stderr)
                self.assertEqual([row for row, _ in found], list(range(1, count + 1)), result.stderr)
                self.assertEqual([s.decode() for s in severities], expected, result.stderr)


class IncludeTest(TreeCheckCase):
    TREE = {
        "src/a.cpp": b'#include "ZORBody.h"\n#include "absl/port.inc"\n#include "gen/table.def"\n'
                     b'#include <vector>\n#include "Plain.h"\nZORBody b;\n',
        "src/ZORBody.h": b"int x;\n",
        "src/absl/port.inc": b"ZORBody p;\n",
        "src/gen/table.def": b"ZORBody t;\n",
        "src/Plain.h": b"int p;\n",
        "src/Simple.h": b"int s;\n",
    }

    def test_inc_files_are_taken_and_left_out_ones_are_named_with_the_flag(self):
        make_tree(self.dir, self.TREE)
        result = self.run_tool("--check", "src")
        self.assertIn(b"src/absl/port.inc\n", result.stdout)
        left_out = warnings(result, "include-not-selected")
        self.assertEqual([(row, col) for _, row, col, _ in left_out], [(3, 11)])
        self.assertIn("'gen/table.def' names src/gen/table.def, which this run leaves out", left_out[0][3])
        self.assertIn("add it with --ext=h,hh,hpp", left_out[0][3])
        self.assertTrue(left_out[0][3].endswith(",def"))
        narrow = warnings(self.run_tool("--check", "--ext=cpp,h", "src"), "include-not-selected")
        self.assertEqual([row for _, row, _, _ in narrow], [2, 3])
        self.assertIn("add it with --ext=cpp,h,inc", narrow[0][3])
        excluded = warnings(self.run_tool("--check", "--exclude", "absl", "src"), "include-not-selected")
        self.assertIn("--exclude or git's ignore rules leave it out", excluded[0][3])

    def test_a_shard_does_not_call_the_files_of_the_other_shards_left_out(self):
        make_tree(self.dir, self.TREE)
        for shard in range(1, 4):
            with self.subTest(shard=shard):
                left_out = warnings(self.run_tool("--check", "--shard", "%d/3" % shard, "src"), "include-not-selected")
                # The .def file no shard takes stays named, by the shard that includes it.
                self.assertTrue(all("gen/table.def" in hit[3] for hit in left_out), left_out)

    def test_left_out_includes_stand_in_the_report_and_its_merge(self):
        make_tree(self.dir, self.TREE)
        result = self.run_tool("--check", "--report", "r.json", "src", cwd=self.dir)
        self.assertStatus(result, 5)  # include-missing
        with open(os.path.join(self.dir, "r.json")) as file:
            report = json.load(file)
        jsonschema.validate(report, load_schema())
        of_a = [(w["check"], w["line"], w["before"]) for w in report["warnings"] if w["path"] == "src/a.cpp"]
        self.assertEqual(of_a, [("include-missing", 1, "ZORBody"), ("include-not-selected", 3, "gen/table.def"),
                                ("in-include", 5, "Plain")])
        self.assertEqual(report["totals"]["warnings"], len(report["warnings"]))
        merged = self.run_tool("--merge-reports", "r.json", params=False, cwd=self.dir)
        self.assertStatus(merged, 0)
        self.assertIn(b'"include-not-selected"', merged.stdout)

    def test_a_new_header_name_found_nowhere_is_include_missing(self):
        make_tree(self.dir, self.TREE)
        result = self.run_tool("--check", "src")
        missing = warnings(result, "include-missing")
        self.assertEqual([(path, row, col) for path, row, col, _ in missing], [("src/a.cpp", 1, 11)])
        self.assertIn("no file under the PATHs is named 'ZORIKRNBody.h', while 'ZORBody.h' is src/ZORBody.h",
                      missing[0][3])
        # Plain.h -> Simple.h: the new header exists, so only in-include.
        self.assertEqual([(row, col) for _, row, col, _ in warnings(result, "in-include")], [(5, 11)])
        make_tree(self.dir, {"src/ZORIKRNBody.h": b"int y;\n"})
        again = self.run_tool("--check", "src")
        self.assertEqual(warnings(again, "include-missing"), [])
        self.assertEqual([row for _, row, _, _ in warnings(again, "in-include")], [1, 5])

    def test_the_path_end_is_matched_at_a_slash(self):
        make_tree(self.dir, {"src/a.cpp": b'#include "dir/ZORBody.h"\n', "src/xdir/ZORBody.h": b"int x;\n",
                             "src/b.cpp": b'#include "dir/ZORBody.h"\n', "other/dir/ZORBody.h": b"int y;\n"})
        self.assertEqual(warnings(self.run_tool("--check", "src"), "include-missing"), [])
        self.assertEqual(len(warnings(self.run_tool("--check", "src", "other"), "include-missing")), 2)


if __name__ == "__main__":
    unittest.main()
