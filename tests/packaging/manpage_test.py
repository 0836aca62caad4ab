"""Renders the manual page zorkrn-migrate(1) with man and checks it against
the tool it describes: its sections, every option that --help lists, every
exit status, and only options the tool has in the examples.

Usage: manpage_test.py TOOL PAGE"""
import os
import re
import subprocess
import sys
import unittest

TOOL, PAGE = sys.argv[1], sys.argv[2]
OPTION = r"(?<![\w-])%s(?![\w-])"


def help_text():
    return subprocess.run([TOOL, "--help"], stdout=subprocess.PIPE, check=True,
                          universal_newlines=True).stdout


def help_options(text):
    """The option names --help lists: -x and --long, from each option line."""
    names = set()
    for match in re.finditer(r"^ {1,10}(-\S+)", text, re.M):
        names.update(name for name in match.group(1).split(",") if name.startswith("-"))
    return names


def render():
    env = dict(os.environ, MANWIDTH="80", LANG="C.UTF-8", MAN_KEEP_FORMATTING="")
    env.pop("MANPAGER", None)
    env.pop("PAGER", None)
    return subprocess.run(["man", "-l", PAGE], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=env, universal_newlines=True, timeout=60)


def sections(rendered):
    """Section name -> its text, from the headings in the first column."""
    found, name = {}, None
    for line in rendered.splitlines()[1:-1]:
        if re.fullmatch(r"[A-Z][A-Z ]*", line):
            name = line
            found[name] = ""
        elif name:
            found[name] += line + "\n"
    return found


class ManPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.help = help_text()
        result = render()
        cls.render_status, cls.render_errors = result.returncode, result.stderr
        cls.sections = sections(result.stdout)

    def test_it_renders_without_a_warning(self):
        self.assertEqual(self.render_status, 0, self.render_errors)
        self.assertEqual(self.render_errors, "")

    def test_it_has_the_sections_of_a_command_page(self):
        for name in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "EXAMPLES",
                     "FILES"):
            self.assertIn(name, self.sections)
        self.assertRegex(self.sections["NAME"], r"zorkrn-migrate +- +\w")

    def test_every_option_of_the_help_is_described(self):
        options = help_options(self.help)
        self.assertTrue({"--params", "-p", "--check", "--help"} <= options, options)
        for option in sorted(options):
            self.assertRegex(self.sections["OPTIONS"], OPTION % re.escape(option))

    def test_each_group_of_the_help_is_a_subsection_with_its_options(self):
        groups = re.findall(r"(?m)^([A-Z][^:\n]*):\n((?: {1,10}-.*\n(?: {20,}.*\n)*)+)", self.help)
        titles = [title for title, _ in groups]
        self.assertEqual(titles[:2], ["Modes", "Parameter files and rules"])
        self.assertGreaterEqual(len(titles), 6)
        subsections = re.split(r"(?m)^   (\S[^\n]*):\n", self.sections["OPTIONS"])[1:]
        self.assertEqual(subsections[0::2], titles)
        for (title, options), text in zip(groups, subsections[1::2]):
            with self.subTest(group=title):
                for option in help_options(options):
                    self.assertRegex(text, OPTION % re.escape(option))

    def test_every_exit_status_of_the_help_is_listed(self):
        footer = re.search(r"^Exit status: (.*)$", self.help, re.M)
        self.assertIsNotNone(footer, "--help names no exit status")
        statuses = re.findall(r"(?:^|; )(\d+) ", footer.group(1))
        self.assertIn("0", statuses)
        for status in statuses:
            self.assertRegex(self.sections["EXIT STATUS"], r"(?m)^ +%s +\S" % status)

    def test_every_check_is_listed_with_its_severity(self):
        checks = subprocess.run([TOOL, "--list-checks"], stdout=subprocess.PIPE, check=True,
                                universal_newlines=True).stdout.splitlines()
        self.assertGreaterEqual(len(checks), 12)
        page = re.sub(r"\s+", " ", self.sections["CHECKS"])
        for line in checks:
            name, severity, description = line.split(None, 2)
            self.assertIn(" %s %s %s" % (name, severity, description.split()[0]), page)
        self.assertIn("2, 4, 3, 5, 1", self.sections["EXIT STATUS"])

    def test_the_examples_use_only_options_the_tool_has(self):
        options = help_options(self.help)
        used = set()
        for command in re.findall(r"zorkrn-migrate( .*)", self.sections["EXAMPLES"]):
            used.update(re.findall(r" (--?[A-Za-z0-9][\w-]*)", command.split("|")[0]))
        self.assertIn("--check", used)
        self.assertEqual(used - options, set())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + ["-v"])
