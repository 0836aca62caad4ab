"""Rules given with -e: read after the -p files as one more parameter file
named <command line>, with the same entries, errors and lint."""
import json
import unittest

from diagnostics_support import warnings_of
from tool_test_support import ToolTestCase, make_tree, read_tree

SOURCE = b"ZORBody b; Alpha a; Beta c; // Beta\n"
NAME = b"<command line>"


class CommandLineRulesTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.dir, {"src/a.cpp": SOURCE})

    def write(self, name, content):
        with open(self.path(name), "wb") as file:
            file.write(content)
        return name

    def report_entries(self, *args, params=True):
        result = self.run_tool("--report", "report.json", *args, "src", params=params)
        self.assertStatus(result, 0)
        with open(self.path("report.json")) as report:
            return result, json.load(report)["entries"]

    def test_the_rules_are_one_more_file_read_after_the_parameter_files(self):
        # The same lines as -e arguments, as one argument with newlines, and
        # as a second -p file: the same diff, the same entries in the same
        # order; only the file's name differs.
        rules = [b"[subst]", b"Beta Gamma", b"Alpha Other", b"[renamed]", b"ZOREdge Public"]
        self.write("more.par", b"\n".join(rules) + b"\n")
        by_file, file_entries = self.report_entries("-p", "more.par")
        for arguments in (sum((["-e", rule] for rule in rules), []), ["-e", b"\n".join(rules)]):
            with self.subTest(arguments=arguments):
                by_rules, rule_entries = self.report_entries(*arguments)
                self.assertEqual(by_rules.stdout, by_file.stdout)
                self.assertIn(b" Omega a;", by_rules.stdout)  # the -p file's Alpha comes first
                self.assertIn(b"Gamma c; // Gamma", by_rules.stdout)
                for entry in file_entries:
                    if entry["param_file"] == "more.par":
                        entry["param_file"] = "<command line>"
                self.assertEqual(rule_entries, file_entries)

    def test_no_parameter_file_is_needed(self):
        result = self.run_tool("-e", "[subst]", "-e", "Beta Gamma", "-i", "src", params=False)
        self.assertStatus(result, 0)
        self.assertEqual(read_tree(self.path("src")), {"a.cpp": SOURCE.replace(b"Beta", b"Gamma")})

    def test_an_error_names_the_command_line_and_counts_lines_across_the_arguments(self):
        # (arguments, line, column, shown line): each argument starts a line.
        cases = [
            ([b"[subst]", b"Beta"], 2, 5, b"Beta"),
            ([b"[subst]\nBeta Gamma", b"[interfaced]", b"ZORBody public"], 4, 9, b"ZORBody public"),
            ([b"", b"Beta Gamma"], 2, 1, b"Beta Gamma"),
        ]
        for rules, line, column, shown in cases:
            with self.subTest(rules=rules):
                arguments = sum((["-e", rule] for rule in rules), [])
                result = self.run_tool(*arguments, "-i", "src")
                self.assertStatus(result, 4)
                first = result.stderr.splitlines()[0]
                self.assertTrue(first.startswith(NAME + b":%d:%d: error: syntax error: " % (line, column)),
                                result.stderr)
                self.assertIn(b"\n    " + shown + b"\n", result.stderr)
                self.assertEqual(read_tree(self.path("src")), {"a.cpp": SOURCE})

    def test_the_lint_names_the_command_line(self):
        result = self.run_tool("-e", "[subst]", "-e", "Beta Gamma", "-e", "[sbst]", "-e", "Beta Delta", "src")
        self.assertStatus(result, 5)  # unknown-section is an error
        found = [(path, line, check) for path, line, _, check, _ in warnings_of(result.stderr)
                 if path == "<command line>"]
        self.assertIn(("<command line>", 3, "unknown-section"), found)

    def test_the_report_names_each_entry_with_its_line(self):
        _, entries = self.report_entries("-e", "[subst]\nBeta Gamma", "-e", "Alpha Other")
        places = [(entry["param_file"], entry["line"], entry["name"], entry["occurrences"]) for entry in entries]
        self.assertEqual(places[-2:], [("<command line>", 2, "Beta", 2), ("<command line>", 3, "Alpha", 0)])
        self.assertEqual({place[0] for place in places[:-2]}, {self.params})

    def test_usage_errors(self):
        self.write("<command line>", b"[subst]\nBeta Gamma\n")
        cases = [
            ((), b"--params is required (or rules with -e)"),
            (("-p", "<command line>", "-e", "[subst]"), b"a parameter file named <command line> is not told"),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                result = self.run_tool(*arguments, "src", params=False)
                self.assertStatus(result, 2)
                self.assertIn(message, result.stderr)
        # As ./<command line> it is a file like any other.
        result = self.run_tool("-p", "./<command line>", "-e", "[subst]", "src", params=False)
        self.assertStatus(result, 0)
        self.assertIn(b"+ZORBody b; Alpha a; Gamma c; // Gamma", result.stdout)


if __name__ == "__main__":
    unittest.main()
