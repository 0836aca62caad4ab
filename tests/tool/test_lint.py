"""The parameter-file lint: each check shown by fixtures with the line and
column of every warning, and look-alikes that must not warn. Where a warning
says what the run will do, the run is asked too."""
import unittest

from diagnostics_support import hits_of, warnings_of
from tool_test_support import ToolTestCase

# Check, parameter text, then (line, column, a part of the message) of each
# warning of that check, in order.
SHOWN = [
    ("unknown-section", b"[interfaced]\nZORBody Public\n[rename]\nZOREdge Public\n",
     [(3, 1, "[rename] names no section, so it changes nothing: the entries after it fall into "
             "[interfaced]; did you mean [renamed]?")]),
    ("unknown-section", b"[subst]\nA B\n// [hidden]\n[Subst]\nC D\n[letter_nosubst]\n[tables2]\n",
     [(4, 1, "fall into [subst]; did you mean [subst]?"),
      (6, 1, "[letter_nosubst] names no section"),
      (7, 1, "[tables2] names no section, so it changes nothing: the entries after it fall into [subst]")]),
    ("unknown-section", b"[frame]\n/* [interfaced] */\n[framework]\nA B C\n",
     [(1, 1, "the entries after it stand before any section")]),
    ("letter-without-prefix", b"[interfaced]\nZORBody Public\nBody Public\n[renamed]\nKRNEdge Protected\n",
     [(3, 1, "the letter Body has no ZOR or HYD prefix, so the word Body itself is never rewritten; "
             "only forms such as ZORBody, HYDBody, CreateBody and new ZORBody migrate"),
      (5, 1, "the letter KRNEdge has no ZOR or HYD prefix")]),
    ("duplicate-subst", b"[subst]\nAlpha Omega\nBeta Gamma\nAlpha Delta\n",
     [(4, 1, "the word to replace Alpha is listed again (first at {p}:2): without --protected the "
             "first, {p}:2 (Omega), wins; with --protected the last, {p}:4 (Delta)")]),
    ("duplicate-subst", b"[subst]\nGet() A\nGet() B\n\n[interfaced]\nZORBody Public\n[subst]\nGet() C\n",
     [(3, 1, "(first at {p}:2): without --protected the first, {p}:2 (A), wins; with --protected the "
             "last, {p}:8 (C)"),
      (8, 1, "(first at {p}:2)")]),
    ("duplicate-letter", b"[interfaced]\nZORBody Public\n[renamed]\nZORBody Protected\nBody Public\n",
     [(4, 1, "the letter ZORBody is listed again (first as ZORBody, [interfaced] Public, at {p}:2): "
             "the first one stays, this [renamed] Protected entry is dropped"),
      (5, 1, "the letter Body is listed again (first as ZORBody")]),
    ("no-subst-not-letter", b"[interfaced]\nZORBody Public\n[letter_no_subst]\nZORBody\nZORFace\nCreateFace\n",
     [(5, 1, "the [letter_no_subst] name ZORFace names no letter, so the entry has no effect"),
      (6, 1, "the [letter_no_subst] name CreateFace names no letter")]),
]

# Check, parameter text that is close to what the check looks for but fine.
LOOK_ALIKES = [
    ("unknown-section", b"[framework]\n[interfaced]\n[renamed]\n[letter_no_subst]\n[subst]\n"
                        b"/* [rename]\n[Subst] */\n// [intrfaced]\n"),
    ("letter-without-prefix", b"[interfaced]\nZORBody Public\nHYDEdge Public\nHYDBRSFace Protected\n"
                              b"CreateWidget Public\nKRNCreateShell Public\n"),
    ("duplicate-subst", b"[subst]\nAlpha Omega\nAlpha::Beta Gamma\nalpha Omega\nAlphaX Omega\n"
                        b"Alpha() Omega\n"),
    ("duplicate-letter", b"[interfaced]\nZORBody Public\nZORBodyPart Public\nHYDBody Public\n"
                         b"ZORZORBody Public\n[letter_no_subst]\nZORBody\n[subst]\nZORBody X\n"),
    ("no-subst-not-letter", b"[interfaced]\nZORBody Public\nHYDEdge Public\n[letter_no_subst]\n"
                            b"ZORBody\nBody\nCreateBody\nZORCreateBody\nHYDEdge\nZORHYDEdge\n"),
]


class LintTest(ToolTestCase):
    def lint(self, text, *args):
        with open(self.params, "wb") as file:
            file.write(text)
        result = self.run_tool("--stdout", "-", *args, input=b"")
        # An error-class hit (unknown-section) fails the run, a warning does not.
        errors = [hit for hit in hits_of(result.stderr) if hit[4] == "error"]
        self.assertStatus(result, 5 if errors else 0)
        self.assertEqual([hit[3] for hit in errors],
                         ["unknown-section"] * len(errors))
        return warnings_of(result.stderr)

    def migrate(self, text, source, *args, status=0):
        with open(self.params, "wb") as file:
            file.write(text)
        result = self.run_tool("--stdout", "-", "-q", *args, input=source)
        self.assertStatus(result, status)
        return result.stdout

    def test_each_check_warns_with_line_and_column(self):
        for check, text, expected in SHOWN:
            with self.subTest(check=check, text=text):
                found = [(line, column, message) for path, line, column, name, message in self.lint(text)
                         if name == check]
                self.assertEqual([(line, column) for line, column, _ in found],
                                 [(line, column) for line, column, _ in expected])
                for (_, _, message), (_, _, part) in zip(found, expected):
                    self.assertIn(part.format(p=self.params), message)

    def test_warnings_name_the_file_and_come_in_file_order(self):
        for _, text, _ in SHOWN:
            with self.subTest(text=text):
                found = self.lint(text)
                self.assertTrue(found, text)  # else the checks below hold for no warning at all
                self.assertTrue(all(path == self.params for path, *_ in found))
                self.assertEqual(found, sorted(found, key=lambda warning: (warning[1], warning[2])))

    def test_look_alikes_do_not_warn(self):
        for check, text in LOOK_ALIKES:
            with self.subTest(check=check, text=text):
                self.assertEqual(self.lint(text), [])

    def test_a_letter_without_prefix_keeps_its_plain_name_but_migrates_its_other_forms(self):
        text = b"[interfaced]\nBody Public\n"
        # The uncalled creation function is an error (new-not-called): status 5.
        self.assertEqual(self.migrate(text, b"Body ZORBody HYDBody CreateBody new ZORBody;", status=5),
                         b"Body ZORIKRNBody ZORIKRNBody ZORKRNCreateBody ZORKRNCreateBody;")

    def test_letters_that_do_not_warn_migrate_by_their_plain_name(self):
        names = [b"ZORBody", b"HYDEdge", b"HYDBRSFace", b"CreateWidget", b"KRNCreateShell"]
        text = b"[interfaced]\n" + b"".join(name + b" Public\n" for name in names)
        for name in names:
            with self.subTest(name=name):
                self.assertNotEqual(self.migrate(text, name + b";"), name + b";")

    def test_the_winners_of_a_duplicate_subst_are_those_the_warning_names(self):
        text = b"[subst]\nAlpha Omega\nBeta Gamma\nAlpha Delta\n"
        self.assertEqual(self.migrate(text, b"Alpha"), b"Omega")
        self.assertEqual(self.migrate(text, b"Alpha", "--protected"), b"Delta")

    def test_the_first_of_duplicate_letters_stays(self):
        text = b"[interfaced]\nZORBody Public\n[renamed]\nZORBody Protected\n"
        self.assertEqual(self.migrate(text, b"ZORBody"), b"ZORIKRNBody")

    def test_the_entries_after_an_unknown_header_fall_into_the_section_before(self):
        text = b"[interfaced]\nZORBody Public\n[rename]\nZOREdge Public\n"
        self.assertEqual(self.migrate(text, b"ZOREdge", status=5), b"ZORIKRNEdge")

    def test_the_checks_see_all_parameter_files_together(self):
        second = self.path("second.par")
        with open(second, "wb") as file:
            file.write(b"[renamed]\nZORBody Protected\nZORFace Public\n")
        found = self.lint(b"[interfaced]\nZORBody Public\n[letter_no_subst]\nZORFace\n", "-p", second)
        self.assertEqual([(path, line, check) for path, line, _, check, _ in found],
                         [(second, 2, "duplicate-letter")])
        self.assertIn("at %s:2" % self.params, found[0][4])


if __name__ == "__main__":
    unittest.main()
