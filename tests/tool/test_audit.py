"""The migration audit: run-time warnings with their places, the --report
document against its schema, --merge-reports against an unsharded run,
--explain, and the summary."""
import json
import os
import random
import re
import shutil
import unittest

import jsonschema

from tool_test_support import ToolTestCase, load_schema, make_tree, read_tree

AUDIT_PARAMS = b"""[interfaced]
ZORBody Public
ZORThread Public
[renamed]
ZORFace Protected
[letter_no_subst]
ZORFace
[subst]
Sequence Series
List::Append Seq::Add
Alpha Omega
Alpha Zeta
Unused Nothing
"""

# (check, source, line, column): the one hit the source gives. Its
# severity is the check's (SEVERITY), but where NOTE_HERE says otherwise.
WARNS = [
    ("new-not-called", b"x = new ZORBody;\n", 1, 5),
    ("new-not-called", b"int a;\n  p = new \tZORBody [3];\n", 2, 7),
    ("new-not-called", b"// ok\nreturn new ZORBody\n;\n", 2, 8),
    ("new-subst-key", b"auto q = new Sequence;\n", 1, 14),
    ("new-subst-key", b"f(new  Sequence(1));\n", 1, 8),
    ("new-subst-key", b"// a new Sequence\n", 1, 10),
    ("new-subst-key", b's = "new Sequence";\n', 1, 10),
    ("subst-inside-word", b"List::AppendAll(x);\n", 1, 1),
    ("subst-inside-word", b"a;\n    List::Append_2();\n", 2, 5),
    ("create-marker", b"CreateThread(1);\n", 1, 1),
    ("create-marker", b"x.KRNCreateBody();\n", 1, 3),
    ("in-comment", b"int a; // ZORBody\n", 1, 11),
    ("in-comment", b"/* one\n   ZORBody */\n", 2, 4),
    ("in-comment", b"// a \\\nZORBody\n", 2, 1),
    ("in-comment", b"/\\\n* ZORBody */\n", 2, 3),
    ("in-comment", b"// a \\\r\nZORBody\r\n", 2, 1),
    ("in-string", b's = "a ZORBody";\n', 1, 8),
    ("in-string", b"c = 'ZORBody';\n", 1, 6),
    ("in-string", b's = "\\" ZORBody";\n', 1, 9),
    ("in-string", b's = "a\\\nZORBody";\n', 2, 1),
    ("in-string", b's = "a\\\r\nZORBody";\r\n', 2, 1),
    ("in-string", b'r = R"x(\n)" ZORBody )x";\n', 2, 4),
    ("in-string", b's = L"ZORBody";\n', 1, 7),
    ("in-include", b'#include "ZORBody.h"\n', 1, 11),
    ("in-include", b"  #  include <sys/ZORBody.h>\n", 1, 19),
    ("in-include", b"#include_next <ZORBody.h>\n", 1, 16),
    ("in-include", b"# /*x*/ include <ZORBody.h>\n", 1, 18),
    ("in-include", b"#include <dir//ZORBody.h>\n", 1, 16),
    ("in-include", b'%:include "ZORBody.h"\n', 1, 12),
    ("in-include", b'/* c */ #include "ZORBody.h"\n', 1, 19),
    ("in-include", b"#if __has_include(<ZORBody.h>)\n#endif\n", 1, 20),
    ("in-include", b'#if __has_include_next("ZORBody.h")\n#endif\n', 1, 25),
    ("subst-inside-word", b"List::Append$x();\n", 1, 1),
    ("subst-inside-word", b"List::Append\xc3\xa9();\n", 1, 1),
    ("subst-inside-word", b"$List::Append();\n", 1, 2),
]

# (source, [(line, column, check), ...]): several warnings of one source.
SEVERAL = [
    (b"// x ZORBody ZORBody\n", [(1, 6, "in-comment"), (1, 14, "in-comment")]),
    (b's = "x ZORBody a ZORBody";\n', [(1, 8, "in-string"), (1, 18, "in-string")]),
    (b"// a new b ZORBody\n", [(1, 12, "in-comment")]),
    (b"/* ZORBody */ ZORBody b; // ZORBody\n", [(1, 4, "in-comment"), (1, 29, "in-comment")]),
    (b'#include <ZORBody.h> // ZORBody\n', [(1, 11, "in-include"), (1, 25, "in-comment")]),
]

# Sources that are migrated, but where no check must warn.
LOOK_ALIKES = [
    b"p = new ZORBody();\n",
    b"p = new ZORBody\n  (1);\n",
    b"p = new ZORBody \\\n(1);\n",
    b"p = new ZORBody \\\r\n(1);\r\n",
    b"auto s = Sequence; ZORBody b;\n",
    b"auto s = new Seq; ZORBody b;\n",
    b"List::Append(x); List::Append ();\n",
    b"ZORThread t; ZORBody b;\n",
    b"int n = 1'000'000; ZORBody b;\n",
    b"long h = 0x1'Fu; ZORBody b;\n",
    b"long m = 0xffff'ffff'0000ull; ZORBody b;\n",
    b"#if __has_include(<vector>)\n#endif\nZORBody b;\n",
    b"char c = '\"'; ZORBody b;\n",
    b"char c = '\\''; ZORBody b;\n",
    b's = "//"; ZORBody b;\n',
    b's = "/*"; ZORBody b;\n',
    b'a = "ab\\\\"; ZORBody b;\n',
    b"/* a */ ZORBody b;\n",
    b"/*/ a */ ZORBody b;\n",
    b"// x\nZORBody b;\n",
    b"// x\r\nZORBody b;\r\n",
    b"/* ' */ ZORBody b;\n",
    b'r = R"(a)" ZORBody b;\n',
    b'r = R"x()")x" ZORBody b;\n',
    b's = u8"x"; ZORBody b;\n',
    b"#define X ZORBody\n",
    b"#if defined(ZORBody)\n#endif\n",
    b"#include <vector>\nZORBody b;\n",
    b'#include "a.h" // c\nZORBody b;\n',
    b"x = a / b; ZORBody c;\n",
    b"y = R; z = \"ZOR\"; ZORBody b;\n",
    b"FooR\"x\" ; ZORBody b;\n",
]

# The sources of WARNS whose hit lies in a comment or a literal, where an
# error-class check gives a note.
NOTE_HERE = {b"// a new Sequence\n", b's = "new Sequence";\n'}

WARNING_LINE = re.compile(rb"^(.+?):(\d+):(\d+): (error|warning|note): (.*) \[([a-z-]+)\]$")
SUMMARY_LINE = re.compile(rb"^zorkrn-migrate: checks: (.*); (\d+) of (\d+) entries unused$", re.M)


# The run-time checks and their severity in code.
SEVERITY = {"new-not-called": "error", "new-subst-key": "error", "subst-inside-word": "error",
            "create-marker": "warning", "in-comment": "note", "in-string": "warning", "in-include": "warning"}
RUN_TIME_CHECKS = set(SEVERITY)


def hits_of(stderr):
    """(path, line, column, check, severity) of each run-time hit listed, in
    order (the lint's hits about the parameter file left out)."""
    found = []
    for line in stderr.splitlines():
        match = WARNING_LINE.match(line)
        if match and match.group(6).decode() in RUN_TIME_CHECKS:
            found.append((match.group(1).decode(), int(match.group(2)), int(match.group(3)),
                          match.group(6).decode(), match.group(4).decode()))
    return found


def warnings_of(stderr):
    """(path, line, column, check) of each run-time hit listed, in order."""
    return [hit[:4] for hit in hits_of(stderr)]


class AuditTestCase(ToolTestCase):
    def setUp(self):
        super().setUp()
        with open(self.params, "wb") as file:
            file.write(AUDIT_PARAMS)

    def report(self, *args):
        path = self.path("report.json")
        result = self.run_tool("--check", "--report", path, *args)
        with open(path, "rb") as file:
            return result, json.loads(file.read())


class WarningTest(AuditTestCase):
    def test_each_check_hits_at_its_line_and_column_with_its_severity(self):
        make_tree(self.dir, {"w/%02d.cpp" % index: source for index, (_, source, _, _) in enumerate(WARNS)})
        # Every hit listed: the notes too, and past the limit of each check.
        result = self.run_tool("--check", "--warn=all", "--max-listed", "0", "w")
        self.assertStatus(result, 5)
        found = hits_of(result.stderr)
        for index, (check, source, line, column) in enumerate(WARNS):
            with self.subTest(check=check, source=source):
                severity = "note" if source in NOTE_HERE else SEVERITY[check]
                self.assertEqual([w[1:] for w in found if w[0] == "w/%02d.cpp" % index],
                                 [(line, column, check, severity)])

    def test_each_replacement_of_a_comment_or_literal_warns(self):
        make_tree(self.dir, {"s/%02d.cpp" % index: source for index, (source, _) in enumerate(SEVERAL)})
        found = warnings_of(self.run_tool("--check", "--warn=all", "--max-listed", "0", "s").stderr)
        for index, (source, expected) in enumerate(SEVERAL):
            with self.subTest(source=source):
                self.assertEqual([w[1:] for w in found if w[0] == "s/%02d.cpp" % index], expected)

    def test_look_alikes_are_migrated_without_a_warning(self):
        make_tree(self.dir, {"ok/%02d.cpp" % index: source for index, source in enumerate(LOOK_ALIKES)})
        result = self.run_tool("--check", "ok")
        self.assertStatus(result, 1)
        changed = result.stdout.decode().split()
        for index, source in enumerate(LOOK_ALIKES):
            with self.subTest(source=source):
                self.assertIn("ok/%02d.cpp" % index, changed)
        self.assertEqual(warnings_of(result.stderr), [])

    def test_a_hit_says_what_happens_and_what_to_do(self):
        make_tree(self.dir, {"a.cpp": b"x = new ZORBody;\nauto q = new Sequence;\nList::AppendAll();\n"
                                      b"// new Sequence\n"})
        lines = self.run_tool("--check", "--warn=new-subst-key", "a.cpp").stderr.decode().splitlines()
        self.assertIn("a.cpp:1:5: error: 'new ZORBody' became 'ZORKRNCreateBody', the name of a creation "
                      "function, but no '(' follows, so nothing calls it; the build will likely fail here. "
                      "Write 'ZORKRNCreateBody()' instead, or run with --fix=new-not-called [new-not-called]", lines)
        self.assertIn("a.cpp:2:14: error: 'new Sequence' keeps its old name: [subst] Sequence -> Series (%s:9) "
                      "does not apply after 'new'; the build will likely fail here. Write 'new Series' instead, or "
                      "run with --fix=new-subst-key [new-subst-key]" % self.params, lines)
        self.assertIn("a.cpp:3:1: error: 'List::Append' became 'Seq::Add' inside the word 'AppendAll', whose "
                      "rest 'All' stays: the [subst] entry (%s:10) ends inside a word; the build will likely "
                      "fail here. Rename 'AppendAll' here by hand [subst-inside-word]" % self.params, lines)
        self.assertIn("a.cpp:4:8: note: 'new Sequence' keeps its old name inside a comment, where only text "
                      "people read changes: [subst] Sequence -> Series (%s:9) does not apply after 'new'. "
                      "Write 'new Series' if it should follow [new-subst-key]" % self.params, lines)

    def test_unchanged_text_gives_no_warning(self):
        # ZORFace is not to be substituted: nothing changes, so nothing warns.
        make_tree(self.dir, {"a.cpp": b'// ZORFace\ns = "ZORFace"; p = new ZORFace;\n'})
        result = self.run_tool("--check", "a.cpp")
        self.assertStatus(result, 0)
        self.assertEqual(warnings_of(result.stderr), [])

    def test_no_warn_quiet_and_strict(self):
        make_tree(self.dir, {"a.cpp": b"// ZORBody\ns = \"ZORBody\";\n"})
        listed = self.run_tool("--check", "a.cpp")
        self.assertStatus(listed, 1)
        self.assertEqual([w[3] for w in warnings_of(listed.stderr)], ["in-string"])  # the note is counted
        self.assertEqual([w[3] for w in warnings_of(self.run_tool("--check", "--warn=in-comment", "a.cpp").stderr)],
                         ["in-comment", "in-string"])
        off = self.run_tool("--check", "--no-warn=in-string", "a.cpp")
        self.assertEqual(warnings_of(off.stderr), [])
        self.assertIn(b", 1 note (1 in-comment; --warn=CHECK lists them);", off.stderr)
        quiet = self.run_tool("--check", "-q", "a.cpp")
        self.assertStatus(quiet, 1)
        self.assertEqual(quiet.stderr, b"")
        strict = self.run_tool("-i", "--strict", "a.cpp")
        self.assertStatus(strict, 5)
        self.assertEqual([w[1:] for w in hits_of(strict.stderr)], [(2, 6, "in-string", "error")])
        with open(self.path("a.cpp"), "rb") as file:
            self.assertEqual(file.read(), b"// ZORIKRNBody\ns = \"ZORIKRNBody\";\n")
        self.assertStatus(self.run_tool("--check", "--strict", "--no-warn=all", "a.cpp"), 0)

    def test_quiet_gives_the_same_files_and_status_and_lists_only_what_fails_the_run(self):
        # -q runs only the checks that can fail the run, and lists their
        # errors as the loud run does; -q --strict lists the warnings too.
        make_tree(self.dir, {"src/%02d.cpp" % index: source
                             for index, (_, source, _, _) in enumerate(WARNS)})
        make_tree(self.dir, {"src/plain.h": b"ZORBody b;\n"})
        for mode in (["--check"], ["-o", "out"], ["--stdout", "src/00.cpp"]):
            with self.subTest(mode=mode):
                paths = [] if "--stdout" in mode else ["src"]
                loud = self.run_tool(*mode, *paths)
                self.assertStatus(loud, 5)
                tree = read_tree(self.path("out")) if "-o" in mode else None
                shutil.rmtree(self.path("out"), ignore_errors=True)
                quiet = self.run_tool("-q", *mode, *paths)
                self.assertEqual(quiet.returncode, loud.returncode)
                self.assertEqual(quiet.stdout, loud.stdout)
                errors = [line for line in loud.stderr.splitlines(True) if b": error: " in line]
                self.assertTrue(errors)
                self.assertEqual(quiet.stderr.splitlines(True)[:-1], errors)
                self.assertRegex(quiet.stderr.splitlines()[-1],
                                 rb"^zorkrn-migrate: exit status 5: \d+ errors? \(.*new-not-called")
                if tree is not None:
                    self.assertEqual(read_tree(self.path("out")), tree)
                shutil.rmtree(self.path("out"), ignore_errors=True)
                strict = self.run_tool("-q", "--strict", *mode, *paths)
                self.assertStatus(strict, 5)
                self.assertEqual({w[4] for w in hits_of(strict.stderr)}, {"error"})
                self.assertEqual(len(hits_of(strict.stderr)),
                                 len([w for w in hits_of(loud.stderr) if w[4] != "note"]))
                shutil.rmtree(self.path("out"), ignore_errors=True)

    def test_summary_counts_hits_per_severity_and_check_and_unused_entries(self):
        make_tree(self.dir, {"a.cpp": b"// ZORBody\n/* ZORBody */ x = new ZORBody;\nAlpha;\n"})
        summary = SUMMARY_LINE.search(self.run_tool("--check", "a.cpp").stderr)
        self.assertIsNotNone(summary)
        # The lint's warning about the second Alpha is a warning of its own.
        self.assertEqual(summary.group(1), b"1 error (1 new-not-called; a run with -i --fix=new-not-called mends "
                                           b"them), 1 warning (1 duplicate-subst), "
                                           b"2 notes (2 in-comment; --warn=CHECK lists them)")
        # Only ZORBody and Alpha -> Omega made replacements; [letter_no_subst]
        # entries make none and are not counted.
        self.assertEqual(summary.group(2, 3), (b"6", b"8"))
        self.assertIn(b"zorkrn-migrate: checks: none; entries not counted (every run-time check off, "
                      b"no --report)\n", self.run_tool("--check", "--no-warn=all", "a.cpp").stderr)
        only_report = self.run_tool("--check", "--no-warn=all", "--report", self.path("r.json"), "a.cpp")
        self.assertEqual(SUMMARY_LINE.search(only_report.stderr).group(1, 2), (b"none", b"6"))


class ReportTest(AuditTestCase):
    TREE = {
        "src/a.cpp": b"#include \"ZORBody.h\"\nZORBody* b = new ZORBody;\nAlpha; Alpha;\n",
        "src/b.h": b"ZORFace f; CreateThread();\n",
        "src/c.cc": b"int nothing;\n",
        "src/d/e.cpp": b"List::AppendAll(); ZORBody x;\n",
    }

    def test_report_follows_its_schema_and_lists_every_entry(self):
        make_tree(self.dir, self.TREE)
        result, report = self.report("src")
        self.assertStatus(result, 5)  # the uncalled 'new ZORBody' of src/a.cpp
        jsonschema.validate(report, load_schema())
        self.assertEqual(report["totals"], {"files_scanned": 4, "files_changed": 3, "replacements": 8,
                                            "warnings": 4})
        self.assertEqual([(f["path"], f["changed"], f["replacements"]) for f in report["files"]],
                         [("src/a.cpp", True, 5), ("src/b.h", True, 1), ("src/c.cc", False, 0),
                          ("src/d/e.cpp", True, 2)])
        entries = [(e["kind"], e["name"], e.get("replacement"), e["line"], e["occurrences"], e["files"])
                   for e in report["entries"]]
        self.assertEqual(entries, [
            ("interfaced", "ZORBody", None, 2, 4, 2),
            ("interfaced", "ZORThread", None, 3, 1, 1),
            ("renamed", "ZORFace", None, 5, 0, 0),
            ("letter_no_subst", "ZORFace", None, 7, 0, 0),
            ("subst", "Sequence", "Series", 9, 0, 0),
            ("subst", "List::Append", "Seq::Add", 10, 1, 1),
            ("subst", "Alpha", "Omega", 11, 2, 1),
            ("subst", "Alpha", "Zeta", 12, 0, 0),
            ("subst", "Unused", "Nothing", 13, 0, 0),
        ])
        self.assertTrue(all(e["param_file"] == self.params for e in report["entries"]))
        self.assertEqual(sum(e["occurrences"] for e in report["entries"]), report["totals"]["replacements"])
        self.assertEqual(sum(f["replacements"] for f in report["files"]), report["totals"]["replacements"])
        self.assertEqual(len(report["warnings"]), report["totals"]["warnings"])
        first = report["warnings"][0]
        self.assertEqual((first["check"], first["path"], first["line"], first["column"], first["before"],
                          first["after"]), ("in-include", "src/a.cpp", 1, 11, "ZORBody", "ZORIKRNBody"))

    def test_protected_mode_counts_the_last_matching_entry(self):
        make_tree(self.dir, {"a.cpp": b"Alpha;\n"})
        _, report = self.report("--protected", "a.cpp")
        counts = {(e["name"], e.get("replacement")): e["occurrences"] for e in report["entries"]}
        self.assertEqual((counts[("Alpha", "Omega")], counts[("Alpha", "Zeta")]), (0, 1))

    def test_the_schema_rejects_a_broken_report(self):
        make_tree(self.dir, self.TREE)
        _, report = self.report("src")
        schema = load_schema()
        broken = [
            dict(report, version=report["version"] + 1),
            {key: value for key, value in report.items() if key != "entries"},
            dict(report, entries=[dict(report["entries"][0], kind="letter")]),
            dict(report, entries=[{k: v for k, v in report["entries"][5].items() if k != "replacement"}]),
            dict(report, warnings=[dict(report["warnings"][0], column=0)]),
        ]
        for document in broken:
            with self.subTest(document=document):
                with self.assertRaises(jsonschema.ValidationError):
                    jsonschema.validate(document, schema)

    def test_stdout_mode_and_unwritable_report(self):
        make_tree(self.dir, {"a.cpp": b"// ZORBody\n"})
        path = self.path("one.json")
        result = self.run_tool("--stdout", "--report", path, "a.cpp")
        self.assertEqual(result.stdout, b"// ZORIKRNBody\n")
        with open(path) as file:
            report = json.load(file)
        self.assertEqual(report["totals"]["warnings"], 1)
        self.assertEqual(report["files"], [{"path": "a.cpp", "changed": True, "replacements": 1}])
        # A report that cannot be written stops the run before any file is.
        failed = self.run_tool("-i", "--report", self.path("no-folder", "report.json"), "a.cpp")
        self.assertStatus(failed, 3)
        self.assertIn(b"cannot write %s: No such file or directory" % self.path("no-folder", "report.json").encode(),
                      failed.stderr)
        with open(self.path("a.cpp"), "rb") as file:
            self.assertEqual(file.read(), b"// ZORBody\n")
        self.assertEqual([name for name in os.listdir(self.dir) if "zorkrn" in name], [])


class MergeTest(AuditTestCase):
    def make_random_tree(self, count):
        rng = random.Random(7)
        words = [b"ZORBody", b"new ZORBody;", b"new ZORBody()", b"CreateThread", b"Alpha", b"Sequence",
                 b"new Sequence", b"List::AppendAll", b"int", b"// ZORBody", b'"ZORFace"', b"ZORFace", b"x"]
        files = {}
        for index in range(count):
            lines = [b" ".join(rng.choice(words) for _ in range(rng.randrange(1, 6))) for _ in range(8)]
            files["tree/f%02d/%d.cpp" % (index % 5, index)] = b"\n".join(lines) + b"\n"
        make_tree(self.dir, files)

    def test_merged_shard_reports_equal_an_unsharded_run(self):
        self.make_random_tree(40)
        _, whole = self.report("tree")
        shards = []
        for k in range(1, 4):
            path = self.path("shard%d.json" % k)
            self.run_tool("--check", "--shard", "%d/3" % k, "--report", path, "tree")
            shards.append(path)
        merged = self.run_tool("--merge-reports", *shards, params=False)
        self.assertStatus(merged, 0)
        merged = json.loads(merged.stdout)
        jsonschema.validate(merged, load_schema())
        self.assertEqual(merged["totals"], whole["totals"])
        self.assertEqual(merged["entries"], whole["entries"])
        self.assertEqual(sorted(f["path"] for f in merged["files"]), sorted(f["path"] for f in whole["files"]))
        self.assertEqual([f["path"] for f in merged["files"]], sorted(f["path"] for f in merged["files"]))
        key = lambda w: (w["path"], w["line"], w["column"], w["check"])
        self.assertEqual(sorted(merged["warnings"], key=key), sorted(whole["warnings"], key=key))
        # Each shard saw only its part: the merge really added them up.
        self.assertTrue(all(json.load(open(s))["totals"]["files_scanned"] < 40 for s in shards))

    def test_reports_of_other_tables_or_no_reports_are_refused(self):
        make_tree(self.dir, {"a.cpp": b"ZORBody;\n"})
        _, one = self.report("a.cpp")
        with open(self.path("other.par"), "wb") as file:
            file.write(b"[interfaced]\nZORBody Public\n")
        other = self.path("other.json")
        self.run_tool("-p", self.path("other.par"), "--check", "--report", other, "a.cpp", params=False)
        refused = self.run_tool("--merge-reports", self.path("report.json"), other, params=False)
        self.assertStatus(refused, 3)
        self.assertIn(b"other.json ran with other tables than %s" % self.path("report.json").encode(), refused.stderr)
        self.assertEqual(refused.stdout, b"")
        for content in (b"{", b'{"version": 1}', b"[]"):
            with open(self.path("bad.json"), "wb") as file:
                file.write(content)
            bad = self.run_tool("--merge-reports", self.path("bad.json"), params=False)
            self.assertStatus(bad, 3)
            self.assertIn(b"is no report of zorkrn-migrate", bad.stderr)
        missing = self.run_tool("--merge-reports", self.path("missing.json"), params=False)
        self.assertStatus(missing, 3)
        self.assertIn(b"cannot read", missing.stderr)
        self.assertStatus(self.run_tool("--merge-reports", params=False), 2)


EXPLAIN_LINE = re.compile(r"^(?:line (\d+), )?column (\d+): '(.*)' -> '(.*)' by the (new|substitution|letter) "
                          r"rule, entry (.+):(\d+) \[(\w+)\] (\S+)(?: -> (\S+))?$")


class ExplainTest(AuditTestCase):
    def explain(self, text, *args):
        result = self.run_tool("--explain", text, *args)
        self.assertStatus(result, 0)
        return result.stdout.decode().splitlines()

    def test_explain_names_column_texts_rule_and_entry(self):
        self.assertEqual(self.explain("p = new ZORBody; Alpha(ZORThread);"), [
            "p = ZORKRNCreateBody; Omega(ZORIKRNThread);",
            "column 5: 'new ZORBody' -> 'ZORKRNCreateBody' by the new rule, entry %s:2 [interfaced] ZORBody"
            % self.params,
            "column 18: 'Alpha' -> 'Omega' by the substitution rule, entry %s:11 [subst] Alpha -> Omega"
            % self.params,
            "column 24: 'ZORThread' -> 'ZORIKRNThread' by the letter rule, entry %s:3 [interfaced] ZORThread"
            % self.params,
            "column 5: error: 'new ZORBody' became 'ZORKRNCreateBody', the name of a creation function, but "
            "no '(' follows, so nothing calls it; the build will likely fail here. Write 'ZORKRNCreateBody()' "
            "instead, or run with --fix=new-not-called [new-not-called]",
        ])
        self.assertEqual(self.explain("int ZORFace;"), ["int ZORFace;", "no replacement"])
        # With every check off, the entries are still known by their place.
        self.assertEqual(self.explain("Alpha", "-q", "--no-warn=all"), [
            "Omega", "column 1: 'Alpha' -> 'Omega' by the substitution rule, entry %s:11 [subst] Alpha -> Omega"
            % self.params])
        self.assertIn("line 2, column 1: 'Alpha' -> 'Zeta' by the substitution rule, entry %s:12 [subst] "
                      "Alpha -> Zeta" % self.params, self.explain("x\nAlpha", "--protected"))

    def test_explained_replacements_spliced_into_the_text_give_the_migrated_text(self):
        # Random tables and texts: each replacement --explain names, put in
        # its place, must give the migrated text byte for byte, and be what
        # its entry says.
        rng = random.Random(20261223)
        names = ["Body", "Face", "Edge", "Rim", "Axle"]
        fragments = ["ZOR", "HYD", "KRN", "Create", "new ", "::", "(", ")", " ", "\n", ";", "Get", "_", "x",
                     "2"] + names + ["ZOR" + name for name in names] + ["HYD" + name for name in names]
        rules = set()
        for round_ in range(60):
            letters = rng.sample(names, 3)
            entries = ["[interfaced]"] + ["ZOR%s Public" % name for name in letters[:2]]
            entries += ["[renamed]", "HYD%s Protected" % letters[2], "[subst]"]
            substs = [(rng.choice(names) + rng.choice(["", "::Get", "()"]), rng.choice(names) + "2")
                      for _ in range(4)]
            entries += ["%s %s" % subst for subst in substs]
            with open(self.params, "w") as file:
                file.write("\n".join(entries) + "\n")
            text = "".join(rng.choice(fragments) for _ in range(30)).strip("\n") or "x"
            lines = self.explain(text, *(["--protected"] if round_ % 2 else []))
            spliced, at = "", 0
            line_starts = [0] + [i + 1 for i, c in enumerate(text) if c == "\n"]
            for line in lines[1:]:
                match = EXPLAIN_LINE.match(line)
                if not match:
                    self.assertRegex(line, r"^(no replacement|(line \d+, )?column \d+: (error|warning|note): )")
                    continue
                row, column, old, new, rule, _, _, kind, name, replacement = match.groups()
                rules.add(rule)
                begin = line_starts[int(row or 1) - 1] + int(column) - 1
                self.assertEqual(text[begin:begin + len(old)], old, (text, line))
                self.assertGreaterEqual(begin, at)
                spliced += text[at:begin] + new
                at = begin + len(old)
                if rule == "substitution":
                    self.assertEqual((kind, name, replacement), ("subst", old, new), line)
                else:
                    self.assertIn(kind, ("interfaced", "renamed"), line)
                    cut = name[3:] if name.startswith("ZOR") else name
                    self.assertTrue(old.endswith(cut), line)
            spliced += text[at:]
            # The migrated text comes first, on one line: its newlines escaped.
            self.assertEqual(spliced.replace("\\", "\\\\").replace("\n", "\\n"), lines[0], text)
        self.assertEqual(rules, {"new", "substitution", "letter"})


if __name__ == "__main__":
    unittest.main()
