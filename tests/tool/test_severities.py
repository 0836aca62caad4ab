"""Severities and what they do: the exit status of every mode and its
precedence, --strict and --fatal, -q, how many hits of each check are
listed (--max-listed, the notes), the summary's entries with the most hits,
--list-checks and the colours."""
import os
import re
import unittest

from diagnostics_support import hits_of
from tool_test_support import SOURCE_DIR, ToolTestCase, make_tree, read_tree

PARAMS = b"""[interfaced]
ZORBody Public
[subst]
Sequence Series
List::Append Seq::Add
"""

ERROR = b"auto* t = new Sequence;\n"  # new-subst-key in code: an error
WARNING = b's = "ZORBody";\n'  # in-string: a warning
NOTE = b"// ZORBody\n"  # in-comment: a note
PLAIN = b"ZORBody b;\n"  # a change, and no hit
DONE = b"ZORIKRNBody b;\n"  # already migrated, no hit

# (files, extra arguments, status of the preview, -i, -o, --stdout of the
# first file, and --check).
STATUSES = [
    ({"a.cpp": DONE}, [], (0, 0, 0, 0, 0)),
    ({"a.cpp": PLAIN}, [], (0, 0, 0, 0, 1)),
    ({"a.cpp": ERROR}, [], (5, 5, 5, 5, 5)),
    ({"a.cpp": ERROR + DONE}, [], (5, 5, 5, 5, 5)),  # nothing to change, still 5
    ({"a.cpp": PLAIN, "b.cpp": ERROR}, [], (5, 5, 5, 0, 5)),  # 5 goes before 1
    ({"a.cpp": WARNING}, [], (0, 0, 0, 0, 1)),
    ({"a.cpp": WARNING}, ["--strict"], (5, 5, 5, 5, 5)),
    ({"a.cpp": NOTE}, ["--strict"], (0, 0, 0, 0, 1)),  # a note is no warning
    ({"a.cpp": NOTE}, ["--fatal=in-comment"], (5, 5, 5, 5, 5)),
    ({"a.cpp": WARNING}, ["--fatal=in-comment"], (0, 0, 0, 0, 1)),
    ({"a.cpp": ERROR}, ["--no-warn=new-subst-key"], (0, 0, 0, 0, 0)),
    ({"a.cpp": ERROR}, ["-q"], (5, 5, 5, 5, 5)),
    ({"a.cpp": WARNING}, ["-q", "--strict"], (5, 5, 5, 5, 5)),
    ({"a.cpp": b"// new Sequence\n"}, [], (0, 0, 0, 0, 0)),  # a note: only text people read
    ({"a.cpp": b"// new Sequence\n"}, ["--fatal=new-subst-key"], (5, 5, 5, 5, 5)),
]
MODES = (["--preview"], ["-i"], ["-o", "out"], ["--stdout"], ["--check"])


class SeverityTestCase(ToolTestCase):
    def setUp(self):
        super().setUp()
        with open(self.params, "wb") as file:
            file.write(PARAMS)


class ExitStatusTest(SeverityTestCase):
    def test_every_mode_fails_on_an_error_class_hit(self):
        for files, args, statuses in STATUSES:
            for mode, status in zip(MODES, statuses):
                with self.subTest(files=files, args=args, mode=mode):
                    make_tree(self.path("src"), files)
                    mode_args = [] if mode == ["--preview"] else mode
                    paths = ["src/" + sorted(files)[0]] if mode == ["--stdout"] else ["src"]
                    result = self.run_tool(*mode_args, *args, *paths)
                    self.assertStatus(result, status)
                    if status == 5 and "-q" not in args:
                        self.assertRegex(result.stderr, rb": error: .* \[[a-z-]+\]\n")
                    self.remove(self.path("src"))
                    self.remove(self.path("out"))

    def remove(self, folder):
        if os.path.isdir(folder):
            for root, folders, files in os.walk(folder, topdown=False):
                for name in files:
                    os.unlink(os.path.join(root, name))
                for name in folders:
                    os.rmdir(os.path.join(root, name))
            os.rmdir(folder)

    def test_the_precedence_of_the_statuses(self):
        make_tree(self.dir, {"src/a.cpp": ERROR + PLAIN, "src/sub/b.cpp": PLAIN})
        with open(self.path("typo.par"), "wb") as file:
            file.write(b"[interfaced]\nZORBody Public\n[renamd]\nZOREdge Public\n")  # unknown-section: an error
        with open(self.path("broken.par"), "wb") as file:
            file.write(b"[interface]\nZORBody\n")  # unknown-section, then a syntax error
        cases = [
            # A file that could not be read goes before a failed check.
            (["--check", "src", "src/missing.cpp"], 3),
            # A usage error (-o inside the sources) goes before it too.
            (["-o", "src/out", "src"], 2),
            # A broken parameter file ends the run before any check of a source.
            (["-p", self.path("broken.par"), "--check", "src"], 4),
            # A lint error fails the run as a run-time error does, before 1.
            (["-p", self.path("typo.par"), "--check", "src/sub"], 5),
            (["-p", self.path("typo.par"), "--check", "--no-warn=unknown-section", "src/sub"], 1),
        ]
        for args, status in cases:
            with self.subTest(args=args):
                params = "-p" not in args
                self.assertStatus(self.run_tool(*args, params=params), status)
        self.assertEqual(read_tree(self.path("src")),
                         {"a.cpp": ERROR + PLAIN, "sub/b.cpp": PLAIN})

    def test_in_place_writes_the_tree_and_still_fails(self):
        make_tree(self.dir, {"src/a.cpp": ERROR + PLAIN})
        result = self.run_tool("-i", "src")
        self.assertStatus(result, 5)
        self.assertEqual(read_tree(self.path("src")), {"a.cpp": ERROR + DONE})
        # The migrated tree still holds the hit: --check on it fails too.
        self.assertStatus(self.run_tool("--check", "src"), 5)

    def test_quiet_lists_the_failing_hits_and_says_why(self):
        make_tree(self.dir, {"a.cpp": ERROR + WARNING + NOTE})
        quiet = self.run_tool("--check", "-q", "a.cpp")
        self.assertStatus(quiet, 5)
        self.assertEqual([(hit[1], hit[3], hit[4]) for hit in hits_of(quiet.stderr)],
                         [(1, "new-subst-key", "error")])
        self.assertEqual(quiet.stderr.splitlines()[-1], b"zorkrn-migrate: exit status 5: 1 error (1 new-subst-key; "
                                                        b"a run with -i --fix=new-subst-key mends them)")
        strict = self.run_tool("--check", "-q", "--strict", "a.cpp")
        self.assertEqual([(hit[1], hit[3], hit[4]) for hit in hits_of(strict.stderr)],
                         [(1, "new-subst-key", "error"), (2, "in-string", "error")])
        self.assertEqual(strict.stderr.splitlines()[-1],
                         b"zorkrn-migrate: exit status 5: 2 errors (1 new-subst-key, 1 in-string; a run with -i "
                         b"--fix=new-subst-key mends 1 of them; the others need a hand)")
        # Mended, the error is gone; an error no fix mends gets no hint.
        self.assertEqual(self.run_tool("--check", "-q", "--fix=all", "a.cpp").stderr, b"")
        make_tree(self.dir, {"b.cpp": b"List::AppendAll();\n" + ERROR})
        fixed = self.run_tool("--check", "-q", "--fix=all", "b.cpp")
        self.assertStatus(fixed, 5)
        self.assertEqual(fixed.stderr.splitlines()[-1],
                         b"zorkrn-migrate: exit status 5: 1 error (1 subst-inside-word)")

    def test_check_lists_bad_as_usage_errors(self):
        for args in (["--fatal=in-coment"], ["--fatal="], ["--max-listed", "x"], ["--max-listed", "-1"],
                     ["--max-listed", ""]):
            with self.subTest(args=args):
                result = self.run_tool("--check", *args, "a.cpp")
                self.assertStatus(result, 2)
                self.assertIn(b"--", result.stderr)


class ListingTest(SeverityTestCase):
    def listed(self, *args, status=None):
        result = self.run_tool("--check", *args, "src")
        if status is not None:
            self.assertStatus(result, status)
        return result

    def test_errors_are_listed_in_full_warnings_up_to_the_limit_notes_when_asked(self):
        # 14 errors, 13 warnings and 12 notes over three files.
        make_tree(self.dir, {"src/a.cpp": ERROR * 7 + WARNING * 6 + NOTE * 5,
                             "src/b.cpp": ERROR * 7 + WARNING * 7 + NOTE * 7,
                             "src/c.cpp": PLAIN})
        result = self.listed(status=5)
        found = hits_of(result.stderr)
        self.assertEqual([hit[3] for hit in found].count("new-subst-key"), 14)
        strings = [(hit[0], hit[1]) for hit in found if hit[3] == "in-string"]
        # The first ten in file order: six of a.cpp, four of b.cpp.
        self.assertEqual(strings, [("src/a.cpp", line) for line in range(8, 14)] +
                                  [("src/b.cpp", line) for line in range(8, 12)])
        self.assertNotIn("in-comment", [hit[3] for hit in found])
        self.assertIn(b"zorkrn-migrate: ... and 3 more [in-string]; --max-listed 0 or --report FILE lists "
                      b"them all\n", result.stderr)
        self.assertIn(b"checks: 14 errors (14 new-subst-key; a run with -i --fix=new-subst-key mends them), 13 warnings (13 in-string), 12 notes "
                      b"(12 in-comment; --warn=CHECK lists them);", result.stderr)
        cases = [
            (["--max-listed", "0"], 14, 13, 0),
            (["--max-listed", "2"], 14, 2, 0),
            (["--warn=in-comment"], 14, 10, 10),
            (["--warn=in-comment", "--max-listed", "0"], 14, 13, 12),
            (["--warn=all", "--max-listed", "1"], 14, 1, 1),
            (["--warn=in-comment", "--no-warn=in-comment"], 14, 10, 0),
        ]
        for args, errors, warnings, notes in cases:
            with self.subTest(args=args):
                checks = [hit[3] for hit in hits_of(self.listed(*args).stderr)]
                self.assertEqual((checks.count("new-subst-key"), checks.count("in-string"),
                                  checks.count("in-comment")), (errors, warnings, notes))
        report = self.listed("--report", self.path("r.json"))
        self.assertIn(b"... and 3 more [in-string]; the report lists them all\n", report.stderr)

    def test_which_hits_are_listed_is_the_same_for_any_number_of_jobs(self):
        make_tree(self.dir, {"src/%03d.cpp" % index: (WARNING + NOTE) * (index % 3) + ERROR * (index % 2)
                             for index in range(60)})
        one = self.listed("-j", "1", "--warn=in-comment")
        self.assertGreater(one.stderr.count(b"\n"), 40)
        for jobs in ("4", "16"):
            self.assertEqual(self.listed("-j", jobs, "--warn=in-comment").stderr.split(b" in ")[0],
                             one.stderr.split(b" in ")[0])

    def test_the_summary_names_the_entries_with_the_most_hits(self):
        with open(self.params, "wb") as file:
            file.write(b"[interfaced]\nZORBody Public\n[subst]\nSequence Series\nthe THE\nint int32\n")
        make_tree(self.dir, {"src/a.cpp": b"// the\n// the\n/* the */\nint ZORBody; // ZORBody\n",
                             "src/b.cpp": b'"the"; auto p = new Sequence;\n'})
        result = self.listed()
        self.assertIn(b"zorkrn-migrate: most hits: %s:5 [subst] the -> THE (1 warning, 3 notes); "
                      b"%s:2 [interfaced] ZORBody (1 note); %s:4 [subst] Sequence -> Series (1 error)\n"
                      % ((self.params.encode(),) * 3), result.stderr)
        self.assertNotIn(b"most hits", self.run_tool("--check", self.path("src", "a.cpp"),
                                                     "--no-warn=all").stderr)


class CheckListTest(SeverityTestCase):
    def test_list_checks_prints_each_check_with_its_severity(self):
        result = self.run_tool("--list-checks", params=False)
        self.assertStatus(result, 0)
        rows = [line.split(None, 2) for line in result.stdout.decode().splitlines()]
        severities = {row[0]: row[1] for row in rows}
        self.assertEqual(severities["unknown-section"], "error")
        self.assertEqual(severities["new-subst-key"], "error")
        self.assertEqual(severities["in-string"], "warning")
        self.assertEqual(severities["in-comment"], "note")
        self.assertTrue(all(row[1] in ("error", "warning", "note") and row[2] for row in rows), rows)
        self.assertIn("(a note inside a comment or literal)", dict((r[0], r[2]) for r in rows)["new-subst-key"])
        # The --help lists the same table; the README has a row for each check.
        help_text = self.run_tool("--help", params=False).stdout.decode()
        with open(os.path.join(SOURCE_DIR, "README.md")) as file:
            readme = file.read()
        for name, severity, description in rows:
            with self.subTest(check=name):
                self.assertRegex(help_text, r"(?m)^  %s +%s +%s$" % (re.escape(name), severity,
                                                                   re.escape(description)))
                self.assertIsNotNone(re.search(r"(?m)^\| `%s` \| %s \|" % (re.escape(name), severity), readme),
                                     "the README has no row for %s" % name)

    def test_severities_are_coloured_by_the_color_rule(self):
        make_tree(self.dir, {"a.cpp": ERROR + WARNING})
        coloured = self.run_tool("--check", "--color=always", "a.cpp").stderr
        self.assertIn(b": \033[1;31merror:\033[m 'new Sequence'", coloured)
        self.assertIn(b": \033[1;35mwarning:\033[m 'ZORBody'", coloured)
        for args in (["--color=never"], []):  # auto: standard error is no terminal here
            with self.subTest(args=args):
                self.assertNotIn(b"\033", self.run_tool("--check", *args, "a.cpp").stderr)


if __name__ == "__main__":
    unittest.main()
