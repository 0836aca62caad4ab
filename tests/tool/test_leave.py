"""--leave: comments, string and character literals and #include lines kept
byte for byte as the checks' lexer finds them, in every mode; the rules
still apply in code, the hits there are the only ones told, and the report
names the contexts left."""
import json
import subprocess
import unittest

import jsonschema

from tool_test_support import ToolTestCase, load_schema, make_tree, read_tree

LEAVE_PARAMS = b"""[interfaced]
ZORBody Public
[subst]
Foo Bar
"""

SOURCE = (b'#include "Foo.h"\n'
          b"#if __has_include(<Foo/x.h>)\n"
          b"#endif\n"
          b"// Foo in a line comment, new ZORBody\n"
          b"const char* s = \"Foo\"; auto r = R\"x(Foo)x\"; char c = 'F';\n"
          b"Foo x; /* Foo */ Foo y; ZORBody* b = new ZORBody();\n")

# The lines of SOURCE after each --leave: (include, has_include, comment, literals, code).
CODE = b"Bar x; /* %s */ Bar y; ZORIKRNBody* b = ZORKRNCreateBody();\n"
LITERALS = b"const char* s = \"%s\"; auto r = R\"x(%s)x\"; char c = 'F';\n"
CASES = [
    ("comments", [b'#include "Bar.h"\n', b"#if __has_include(<Bar/x.h>)\n",
                  b"// Foo in a line comment, new ZORBody\n", LITERALS % (b"Bar", b"Bar"), CODE % b"Foo"]),
    ("strings", [b'#include "Bar.h"\n', b"#if __has_include(<Bar/x.h>)\n",
                 b"// Bar in a line comment, ZORKRNCreateBody\n", LITERALS % (b"Foo", b"Foo"), CODE % b"Bar"]),
    ("includes", [b'#include "Foo.h"\n', b"#if __has_include(<Foo/x.h>)\n",
                  b"// Bar in a line comment, ZORKRNCreateBody\n", LITERALS % (b"Bar", b"Bar"), CODE % b"Bar"]),
    ("includes,comments,strings", [b'#include "Foo.h"\n', b"#if __has_include(<Foo/x.h>)\n",
                                   b"// Foo in a line comment, new ZORBody\n", LITERALS % (b"Foo", b"Foo"),
                                   CODE % b"Foo"]),
]


def expected(lines):
    include, has_include, comment, literals, code = lines
    return include + has_include + b"#endif\n" + comment + literals + code


class LeaveTest(ToolTestCase):
    maxDiff = None

    def setUp(self):
        super().setUp()
        with open(self.params, "wb") as file:
            file.write(LEAVE_PARAMS)
        make_tree(self.dir, {"src/a.cpp": SOURCE})

    def test_every_mode_keeps_the_left_contexts(self):
        for leave, lines in CASES:
            with self.subTest(leave=leave):
                want = expected(lines)
                option = "--leave=" + leave
                self.assertEqual(self.run_tool("--stdout", option, "src/a.cpp").stdout, want)
                self.assertStatus(self.run_tool("-o", "out-" + leave, option, "src"), 0)
                self.assertEqual(read_tree(self.path("out-" + leave)), {"a.cpp": want})
                preview = self.run_tool(option, "src")
                make_tree(self.dir, {"p/src/a.cpp": SOURCE})
                subprocess.run(["patch", "-s", "-p1"], input=preview.stdout, cwd=self.path("p"), check=True)
                self.assertEqual(read_tree(self.path("p")), {"src/a.cpp": want})
                make_tree(self.dir, {"i/a.cpp": SOURCE})
                self.assertStatus(self.run_tool("-i", option, "i"), 0)
                self.assertEqual(read_tree(self.path("i")), {"a.cpp": want})

    def test_hits_inside_left_contexts_are_not_told(self):
        told = self.run_tool("--check", "--warn=all", "src").stderr
        for check in (b"[in-comment]", b"[in-string]", b"[in-include]"):
            self.assertIn(check, told)
        result = self.run_tool("--check", "--warn=all", "--leave=comments,includes", "src")
        self.assertStatus(result, 1)
        self.assertNotIn(b"[in-comment]", result.stderr)
        self.assertNotIn(b"[in-include]", result.stderr)
        self.assertEqual(result.stderr.count(b"[in-string]"), 2)
        self.assertIn(b"checks: 2 warnings (2 in-string); 0 of 2 entries unused", result.stderr)

    def test_a_file_changed_only_inside_left_contexts_is_unchanged(self):
        make_tree(self.dir, {"only/b.cpp": b'// Foo\n#include "Foo.h"\nconst char* s = "Foo";\n'})
        self.assertStatus(self.run_tool("--check", "only"), 1)
        result = self.run_tool("--check", "--leave=comments,strings,includes", "only")
        self.assertStatus(result, 0)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(self.run_tool("--leave=comments,strings,includes", "only").stdout, b"")

    def test_report_names_the_contexts_left_and_counts_only_the_replacements_made(self):
        plain = self.run_tool("--check", "--report", "plain.json", "src")
        self.assertStatus(plain, 1)
        for shard in ("1/2", "2/2"):
            self.run_tool("--check", "--leave=strings,comments", "--shard", shard, "--report",
                          "s%s.json" % shard[0], "src")
        self.assertStatus(self.run_tool("--check", "--leave=strings,comments", "--report", "left.json", "src"), 1)
        with open(self.path("plain.json")) as file:
            plain = json.load(file)
        with open(self.path("left.json")) as file:
            left = json.load(file)
        jsonschema.validate(left, load_schema())
        self.assertNotIn("left", plain)
        self.assertEqual(left["left"], ["comments", "strings"])
        # Foo twice and ZORBody twice in code, Foo twice on the include lines.
        self.assertEqual(left["totals"]["replacements"], 6)
        self.assertEqual(plain["totals"]["replacements"], 11)
        merged = self.run_tool("--merge-reports", "s1.json", "s2.json", params=False)
        self.assertStatus(merged, 0)
        self.assertEqual(json.loads(merged.stdout)["left"], ["comments", "strings"])

    def test_bad_lists_and_explain_are_usage_errors(self):
        cases = [
            (["--leave=code"], b"--leave: no context 'code' (contexts: comments, strings, includes)"),
            (["--leave=comments,"], b"--leave: no context '' (contexts: comments, strings, includes)"),
            (["--leave="], b"--leave: no context '' (contexts: comments, strings, includes)"),
            (["--leave=comments", "--explain", "Foo"], b"--leave excludes --explain"),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                result = self.run_tool(*(arguments + (["src"] if "--explain" not in arguments else [])))
                self.assertStatus(result, 2)
                self.assertIn(message, result.stderr)
                self.assertEqual(read_tree(self.path("src")), {"a.cpp": SOURCE})


if __name__ == "__main__":
    unittest.main()
