"""Parameter-file errors: FILE:LINE:COL messages, exit status 4, nothing read
or written; and the options that choose the warnings (--warn, --no-warn,
--strict)."""
import os
import unittest

from diagnostics_support import warnings_of
from tool_test_support import ToolTestCase, make_tree, mtimes, read_tree

SOURCE = b"ZORBody b; Alpha a;\n"

# Parameter text, then line, column, what is wrong (its start), the line as
# shown (escaped) and the column of the caret in that shown line (1-based).
SYNTAX_ERRORS = [
    (b"[interfaced]\nZORBody public\n", 2, 9, "a letter is its class name", "ZORBody public", 9),
    (b"[interfaced]\nZORBody\tpublic\n", 2, 9, "a letter is its class name", "ZORBody\\tpublic", 10),
    (b"[subst]\nAlpha\n", 2, 6, "a [subst] entry is the word", "Alpha", 6),
    (b"ZORBody Public\n", 1, 1, "an entry before the first section header", "ZORBody Public", 1),
    (b"[subst]\n  Alpha Omega\n", 2, 3, "an entry or header that does not begin in the first column",
     "  Alpha Omega", 3),
    (b"[letter_no_subst]\nZORBody /x\n", 2, 9, "a slash that opens no comment", "/x", 1),
    (b"[letter_no_subst]\nA\x01\n", 2, 2, "a character that begins no header", "A\\x01", 2),
    (b"[sub st]\n", 1, 5, "a section header is [NAME]", "[sub st]", 5),
    (b"[subst]\nA B C\n", 2, 5, "more text on the line", "A B C", 5),
    # A byte-order mark, which a terminal shows as nothing, is named and shown.
    (b"\xef\xbb\xbf[interfaced]\nZORBody Public\n", 1, 1, "a character that begins no header, entry or "
     "comment (the character here is a byte-order mark, U+FEFF)", "\\xef\\xbb\\xbf[interfaced]", 1),
    (b"[x\xef\xbb\xbf]\n", 1, 3, "a section header is [NAME]: letters, digits and underscores inside brackets "
     "(the character here is a byte-order mark, U+FEFF)", "[x\\xef\\xbb\\xbf]", 3),
    (b"[letter_no_subst]\nA\x9b\n", 2, 2, "a character that begins no header", "A\\x9b", 2),
]


class ParamFileErrorTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.dir, {"src/a.cpp": SOURCE})
        self.before = mtimes(self.path("src"))

    def write_params(self, content, name="bad.par"):
        with open(self.path(name), "wb") as file:
            file.write(content)
        return self.path(name)

    def assertNothingWritten(self):
        self.assertEqual(read_tree(self.path("src")), {"a.cpp": SOURCE})
        self.assertEqual(mtimes(self.path("src")), self.before)

    def run_in_place(self, params):
        return self.run_tool("-p", params, "-i", "src", params=False)

    def test_a_missing_file_gives_the_systems_reason_and_status_4(self):
        result = self.run_tool("-p", "missing.par", "-i", "src", params=False)
        self.assertStatus(result, 4)
        self.assertEqual(result.stderr, b"missing.par: error: cannot open: No such file or directory\n")
        self.assertNothingWritten()

    def test_a_folder_cannot_be_read(self):
        os.mkdir(self.path("folder.par"))
        result = self.run_tool("-p", "folder.par", "-i", "src", params=False)
        self.assertStatus(result, 4)
        self.assertEqual(result.stderr, b"folder.par: error: cannot read: Is a directory\n")
        self.assertNothingWritten()

    def test_a_file_of_a_million_bytes_is_too_large(self):
        params = self.write_params(b"[subst]\nAlpha Omega\n" + b"\n" * (1000000 - 20))
        result = self.run_in_place(params)
        self.assertStatus(result, 4)
        self.assertEqual(result.stderr,
                         params.encode() + b": error: too large: a parameter file holds at most 999999 bytes\n")
        self.assertNothingWritten()

    def test_a_syntax_error_names_its_line_and_column_and_shows_the_line(self):
        for text, line, column, fault, shown, caret in SYNTAX_ERRORS:
            with self.subTest(text=text):
                params = self.write_params(text)
                result = self.run_in_place(params)
                self.assertStatus(result, 4)
                lines = result.stderr.decode().split("\n")
                self.assertEqual(len(lines), 4, result.stderr)  # three lines and the last newline
                self.assertTrue(lines[0].startswith("%s:%d:%d: error: syntax error: %s" %
                                                    (params, line, column, fault)), lines[0])
                self.assertEqual(lines[1], "    " + shown)
                self.assertEqual(lines[2], " " * (4 + caret - 1) + "^")
                self.assertNotIn(b"Syntax error in", result.stderr)
                self.assertNothingWritten()

    def test_the_second_of_two_files_is_named_and_nothing_is_migrated(self):
        good = self.write_params(b"[subst]\nAlpha Omega\n", "good.par")
        bad = self.write_params(b"[subst]\nAlpha Omega\n\n[interfaced]\nZORBody\n")
        result = self.run_tool("-p", good, "-p", bad, "-i", "src", params=False)
        self.assertStatus(result, 4)
        self.assertTrue(result.stderr.startswith(("%s:5:8: error: syntax error" % bad).encode()), result.stderr)
        self.assertNothingWritten()

    def test_a_mistyped_header_is_warned_about_before_the_error_it_causes(self):
        params = self.write_params(b"[interface]\nZORBody Public\n")
        result = self.run_in_place(params)
        self.assertStatus(result, 4)
        lines = result.stderr.decode().splitlines()
        self.assertEqual(warnings_of(result.stderr)[0][1:4], (1, 1, "unknown-section"))
        self.assertIn("did you mean [interfaced]?", lines[0])
        self.assertTrue(lines[1].startswith("%s:2:1: error: syntax error: an entry before" % params), lines[1])

    def test_control_bytes_in_the_path_are_escaped(self):
        result = self.run_tool("-p", "no\tsuch\x1b.par", "-i", "src", params=False)
        self.assertStatus(result, 4)
        self.assertEqual(result.stderr, b"no\\tsuch\\x1b.par: error: cannot open: No such file or directory\n")


WARNED = b"[interfaced]\nZORBody Public\n[subst]\nAlpha Omega\nAlpha Beta\n[letter_no_subst]\nZORNone\n"


class WarningOptionsTest(ToolTestCase):
    """--warn, --no-warn and --strict, on a parameter file that gives two
    warnings: duplicate-subst (line 5) and no-subst-not-letter (line 7)."""

    def setUp(self):
        super().setUp()
        with open(self.params, "wb") as file:
            file.write(WARNED)
        make_tree(self.dir, {"src/a.cpp": SOURCE, "src/same.cpp": b"int x;\n"})

    def checks(self, *args):
        result = self.run_tool("--check", "src/same.cpp", *args)
        self.assertStatus(result, 0)
        return [warning[3] for warning in warnings_of(result.stderr)]

    def test_every_check_is_on_by_default(self):
        self.assertEqual(self.checks(), ["duplicate-subst", "no-subst-not-letter"])

    def test_no_warn_turns_checks_off_and_the_last_list_wins(self):
        cases = [
            (["--no-warn=duplicate-subst"], ["no-subst-not-letter"]),
            (["--no-warn=duplicate-subst,no-subst-not-letter"], []),
            (["--no-warn=all"], []),
            (["--no-warn=all", "--warn=no-subst-not-letter"], ["no-subst-not-letter"]),
            (["--warn=duplicate-subst", "--no-warn=duplicate-subst"], ["no-subst-not-letter"]),
            (["--no-warn", "all", "--warn", "all"], ["duplicate-subst", "no-subst-not-letter"]),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(self.checks(*args), expected)

    def test_an_unknown_check_is_a_usage_error(self):
        for args in (["--warn=duplicate-subs"], ["--no-warn=duplicate-subst,"], ["--warn=all,x"]):
            with self.subTest(args=args):
                result = self.run_tool("--check", "src/same.cpp", *args)
                self.assertStatus(result, 2)
                self.assertIn(b"no check named", result.stderr)
                self.assertIn(b"unknown-section", result.stderr)
        self.assertStatus(self.run_tool("--check", "src/same.cpp", "--no-warn"), 2)

    def test_strict_fails_a_run_that_warned_with_status_5(self):
        cases = [
            (["--check", "src/same.cpp"], 5),
            (["--check", "src/a.cpp"], 5),  # changes found: still 5
            (["--check", "src/same.cpp", "-q"], 5),
            (["--check", "src/same.cpp", "--no-warn=all"], 0),
            (["--stdout", "src/same.cpp"], 5),
            (["--check", "src/same.cpp", "src/missing.cpp"], 3),  # a failed file goes first
        ]
        for args, status in cases:
            with self.subTest(args=args):
                self.assertStatus(self.run_tool("--strict", *args), status)

    def test_quiet_prints_no_warning_but_the_hits_that_fail_the_run_and_why(self):
        quiet = self.run_tool("--check", "src/same.cpp", "-q")
        self.assertStatus(quiet, 0)
        self.assertEqual(warnings_of(quiet.stderr), [])
        # The library's own message about the entry is part of its interface.
        self.assertEqual(quiet.stderr.count(b"\n"), 1)
        self.assertIn(b"the letter ZORNone is not known", quiet.stderr)
        # --strict makes both warnings errors: they fail the run, so -q lists
        # them, and says why the status is 5.
        result = self.run_tool("--check", "src/same.cpp", "-q", "--strict")
        self.assertStatus(result, 5)
        self.assertEqual([(w[1], w[3]) for w in warnings_of(result.stderr)],
                         [(5, "duplicate-subst"), (7, "no-subst-not-letter")])
        self.assertIn(b": error: the word to replace Alpha is listed again", result.stderr)
        self.assertTrue(result.stderr.endswith(b"zorkrn-migrate: exit status 5: 2 errors (1 duplicate-subst, "
                                               b"1 no-subst-not-letter)\n"), result.stderr)

    def test_strict_without_warnings_keeps_the_status(self):
        with open(self.params, "wb") as file:
            file.write(b"[subst]\nAlpha Omega\n")
        self.assertStatus(self.run_tool("--strict", "--check", "src/same.cpp"), 0)
        self.assertStatus(self.run_tool("--strict", "--check", "src/a.cpp"), 1)


if __name__ == "__main__":
    unittest.main()
