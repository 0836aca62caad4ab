"""--fix: the hits of new-subst-key and new-not-called mended in code, the
same in every mode, reported as fixed; without --fix the output stays the
library's."""
import json
import os
import re
import subprocess
import unittest

import jsonschema

from tool_test_support import SOURCE_DIR, ToolTestCase, make_tree, read_tree

FIX_PARAMS = b"""[interfaced]
ZORBody Public
[subst]
Sequence CallSequence
Alpha::Beta Gamma
Pair::Item Couple
Item Thing
"""

# (source, what -i writes, what -i --fix=all writes, fixes made).
FIXED = [
    (b"auto* t = new Sequence;\n", None, b"auto* t = new CallSequence;\n", 1),
    (b"f(new  Sequence(1));\n", None, b"f(new  CallSequence(1));\n", 1),
    (b"x = new ZORBody;\n", b"x = ZORKRNCreateBody;\n", b"x = ZORKRNCreateBody();\n", 1),
    (b"f(new ZORBody, new Sequence);\n", b"f(ZORKRNCreateBody, new Sequence);\n",
     b"f(ZORKRNCreateBody(), new CallSequence);\n", 2),
    (b"return new ZORBody\n;\n", b"return ZORKRNCreateBody\n;\n", b"return ZORKRNCreateBody()\n;\n", 1),
    (b"c ? new ZORBody : 0;\n", b"c ? ZORKRNCreateBody : 0;\n", b"c ? ZORKRNCreateBody() : 0;\n", 1),
    (b"auto* x = new Alpha::Beta;\n", None, b"auto* x = new Gamma;\n", 1),
    # Not mended: no call is certain, the place is no code, or the [subst]
    # text holds a word that another replacement took.
    (b"p = new ZORBody[4];\n", b"p = ZORKRNCreateBody[4];\n", None, 0),
    (b"p = new ZORBody{1};\n", b"p = ZORKRNCreateBody{1};\n", None, 0),
    (b"p = new ZORBody::Part;\n", b"p = ZORKRNCreateBody::Part;\n", None, 0),
    (b"// new Sequence and new ZORBody;\n", b"// new Sequence and ZORKRNCreateBody;\n", None, 0),
    (b's = "new Sequence";\n', None, None, 0),
    (b"auto* x = new Pair::Item;\n", b"auto* x = new Pair::Thing;\n", None, 0),
]


def plain_of(case):
    source, plain, _, _ = case
    return source if plain is None else plain


def fixed_of(case):
    return plain_of(case) if case[2] is None else case[2]


FIXED_LINE = re.compile(rb"^(.+?):(\d+):(\d+): fixed: (.*) \[([a-z-]+)\]$", re.M)
HIT_LINE = re.compile(rb"^(.+?):(\d+):(\d+): (?:error|warning|note): (.*) \[(new-[a-z-]+)\]$", re.M)


class FixTestCase(ToolTestCase):
    maxDiff = None

    def setUp(self):
        super().setUp()
        with open(self.params, "wb") as file:
            file.write(FIX_PARAMS)
        make_tree(self.dir, {"src/%02d.cpp" % index: case[0] for index, case in enumerate(FIXED)})

    @staticmethod
    def expected_tree(text_of=fixed_of):
        return {"%02d.cpp" % index: text_of(case) for index, case in enumerate(FIXED)}


class FixTest(FixTestCase):
    def test_in_place_mends_each_sound_hit_and_lists_it_as_fixed(self):
        result = self.run_tool("-i", "--fix=new-subst-key,new-not-called", "--warn=all", "src")
        # The errors that no fix mends (07, 08, 09 and 12) still fail the run.
        self.assertStatus(result, 5)
        self.assertEqual(read_tree(self.path("src")), self.expected_tree())
        fixed = FIXED_LINE.findall(result.stderr)
        for index, (source, _, _, count) in enumerate(FIXED):
            with self.subTest(source=source):
                self.assertEqual(len([f for f in fixed if f[0] == b"src/%02d.cpp" % index]), count)
        self.assertIn(b"src/00.cpp:1:15: fixed: 'Sequence' after 'new' became 'CallSequence' by "
                      b"--fix=new-subst-key, as [subst] Sequence -> CallSequence (%s:4) says [new-subst-key]"
                      % self.params.encode(), result.stderr)
        self.assertIn(b"src/02.cpp:1:5: fixed: 'new ZORBody' became 'ZORKRNCreateBody' and '()' was added by "
                      b"--fix=new-not-called: the creation function is called [new-not-called]", result.stderr)
        # The hits no fix mends stay as they were: errors in code, notes elsewhere.
        self.assertEqual(sorted(w[0] for w in HIT_LINE.findall(result.stderr)),
                         [b"src/07.cpp", b"src/08.cpp", b"src/09.cpp", b"src/10.cpp", b"src/10.cpp",
                          b"src/11.cpp", b"src/12.cpp"])
        self.assertIn(b"zorkrn-migrate: checks: 4 errors (3 new-not-called, 1 new-subst-key), 4 notes "
                      b"(1 new-not-called, 2 new-subst-key, 1 in-comment); fixed: 4 new-subst-key, "
                      b"4 new-not-called; ", result.stderr)

    def test_every_mode_writes_the_fixed_text(self):
        self.assertStatus(self.run_tool("-o", "out", "--fix=all", "src"), 5)
        self.assertEqual(read_tree(self.path("out")), self.expected_tree())
        for index, case in enumerate(FIXED):
            with self.subTest(index=index):
                result = self.run_tool("--stdout", "--fix=all", "src/%02d.cpp" % index)
                self.assertEqual(result.stdout, fixed_of(case))
        preview = self.run_tool("--fix=all", "src")
        self.assertStatus(preview, 5)
        subprocess.run(["patch", "-s", "-p1"], input=preview.stdout, cwd=self.dir, check=True)
        self.assertEqual(read_tree(self.path("src")), self.expected_tree())

    def test_check_lists_a_file_that_only_a_fix_changes(self):
        make_tree(self.dir, {"only/a.cpp": b"auto* t = new Sequence;\n"})
        self.assertStatus(self.run_tool("--check", "only"), 5)
        fixing = self.run_tool("--check", "--fix=new-subst-key", "only")
        self.assertStatus(fixing, 1)
        self.assertEqual(fixing.stdout, b"only/a.cpp\n")

    def test_without_fix_the_output_stays_the_library_s(self):
        self.assertStatus(self.run_tool("-o", "plain", "src"), 5)
        self.assertEqual(read_tree(self.path("plain")), self.expected_tree(plain_of))
        self.assertNotIn(b"fixed", self.run_tool("--check", "src").stderr)

    def test_quiet_still_fixes_and_fixed_hits_do_not_fail_strict(self):
        make_tree(self.dir, {"one/a.cpp": b"x = new ZORBody;\n"})
        self.assertStatus(self.run_tool("-i", "-q", "--no-warn=all", "--fix=all", "one"), 0)
        with open(self.path("one/a.cpp"), "rb") as file:
            self.assertEqual(file.read(), b"x = ZORKRNCreateBody();\n")
        make_tree(self.dir, {"two/a.cpp": b"x = new ZORBody;\n"})
        self.assertStatus(self.run_tool("-i", "--strict", "--fix=all", "two"), 0)

    def test_report_marks_fixed_hits_and_counts_each_fix(self):
        for shard in ("1/2", "2/2"):
            self.run_tool("--check", "--fix=all", "--shard", shard, "--report", self.path(shard[0] + ".json"),
                          "src")
        result = self.run_tool("--check", "--fix=all", "--report", self.path("r.json"), "src")
        self.assertStatus(result, 5)
        with open(self.path("r.json")) as file:
            report = json.load(file)
        with open(os.path.join(SOURCE_DIR, "docs", "report.schema.json")) as file:
            jsonschema.validate(report, json.load(file))
        self.assertEqual(report["fixes"], {"new-subst-key": 4, "new-not-called": 4})
        fixed = [w for w in report["warnings"] if w.get("fixed")]
        self.assertEqual(len(fixed), 8)
        self.assertIn(("new-not-called", "new ZORBody", "ZORKRNCreateBody()"),
                      [(w["check"], w["before"], w["after"]) for w in fixed])
        entry = [e for e in report["entries"] if e["name"] == "Sequence"][0]
        self.assertEqual(entry["occurrences"], 3)
        merged = self.run_tool("--merge-reports", self.path("1.json"), self.path("2.json"), params=False)
        self.assertEqual(json.loads(merged.stdout)["fixes"], report["fixes"])
        plain = self.run_tool("--check", "--report", self.path("p.json"), "src")
        with open(self.path("p.json")) as file:
            self.assertNotIn("fixes", json.load(file))
        self.assertStatus(plain, 5)

    def test_a_fix_list_names_fixable_checks(self):
        for bad, name in (("in-comment", "in-comment"), ("nothing", "nothing"), ("new-subst-key,", "")):
            with self.subTest(bad=bad):
                result = self.run_tool("--fix=" + bad, "src")
                self.assertStatus(result, 2)
                self.assertIn(b"--fix: no fix for '" + name.encode() + b"' (fixes: all,new-subst-key,"
                              b"new-not-called)", result.stderr)


if __name__ == "__main__":
    unittest.main()
