"""Mistakes on the command line and in the --files-from list end with a
usage error (2) or a read error (3), never with status 0 on nothing."""
import os
import re
import unittest

from tool_test_support import ToolTestCase, make_tree, read_tree

TREE = {"src/a.cpp": b"ZORBody a;\n", "src/sub/b.cpp": b"ZORBody b;\n"}
USAGE_LINE = b"Usage: zorkrn-migrate -p PARAMS"


class UsageErrorTestCase(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.dir, TREE)

    def assertUsageError(self, args, message, input=None):
        result = self.run_tool(*args, input=input)
        self.assertStatus(result, 2)
        self.assertIn(b"zorkrn-migrate: " + message + b"\n", result.stderr)
        self.assertIn(USAGE_LINE, result.stderr)
        self.assertEqual(result.stdout, b"")


class UsageMistakeTest(UsageErrorTestCase):
    def test_shard_takes_two_plain_positive_decimals(self):
        for text in ("1/-1", "+1/2", "1/+2", " 1/2", "1/2 ", "1 /2", "0/2", "3/2", "1/0", "1/", "/2",
                     "1/2/3", "1.0/2", "0x1/2", "4294967297/4294967298", "1//2", "-1/2"):
            with self.subTest(shard=text):
                self.assertUsageError(["--check", "--shard", text, "src"],
                                      b"--shard wants K/N with 1 <= K <= N, not '" + text.encode() + b"'")
        for text in ("1/1", "2/2", "01/3", "7/100"):
            with self.subTest(shard=text):
                self.assertIn(self.run_tool("--check", "--shard", text, "src").returncode, (0, 1))

    def test_an_empty_extension_is_refused(self):
        for value in ("", ",", "cpp,", ",h", "h,,cpp"):
            with self.subTest(ext=value):
                self.assertUsageError(["--check", "--ext", value, "src"],
                                      b"--ext wants extensions, not an empty one")

    def test_a_folder_in_the_list_meets_the_checks_of_a_named_folder(self):
        cases = [(b"src\n", b"the output folder src/out lies inside the source folder src"),
                 (b"./src/\n", b"the output folder src/out lies inside the source folder src"),
                 (b"src/sub\n", b"the output folder src/sub/out lies inside the source folder src/sub")]
        for listed, message in cases:
            with self.subTest(listed=listed):
                output = message.split(b" ")[3].decode()
                self.assertUsageError(["-o", output, "--files-from", "-"], message, input=listed)
                self.assertEqual(read_tree(self.path("src")), {k[4:]: v for k, v in TREE.items()})

    def test_an_output_folder_reached_through_dots_or_links_is_still_inside_the_source(self):
        os.symlink("src", self.path("link"))
        for output in ("new/../src/out", "src/new/../out", "link/out/", "link/new/../../src/out"):
            with self.subTest(output=output):
                self.assertUsageError(["-o", output, "src"], b"the output folder " + output.encode() +
                                      b" lies inside the source folder src")
                self.assertFalse(os.path.lexists(self.path("new")))
                self.assertEqual(read_tree(self.path("src")), {k[4:]: v for k, v in TREE.items()})


class OptionValueTest(UsageErrorTestCase):
    """A flag takes no value, whatever value it is given; an option given
    an empty value (--NAME=) gets that value, not the next argument."""

    def help_lines(self):
        return self.run_tool("--help", params=False).stdout.decode().splitlines()

    def long_flags(self):
        """Every long flag that --help lists: a name without a placeholder."""
        flags = []
        for line in self.help_lines():
            names = re.match(r"  (-\S+)(?: (\S+))?", line)
            if names and names.group(2) in (None, "Excludes:", "Needs:"):
                flags += [name for name in names.group(1).split(",") if name.startswith("--")]
        return flags

    def test_every_flag_given_a_value_is_a_usage_error(self):
        flags = self.long_flags()
        for known in ("--in-place", "--check", "--stdout", "--quiet", "--strict", "--help", "--version",
                      "--null", "--merge-reports", "--no-ignore", "--protected"):
            self.assertIn(known, flags)
        for flag in flags:
            for value in ("false", "0", "true", ""):
                with self.subTest(flag=flag, value=value):
                    self.assertUsageError(["%s=%s" % (flag, value), "src"],
                                          b"%s takes no value, not '%s'" % (flag.encode(), value.encode()))
                    self.assertEqual(read_tree(self.path("src")), {k[4:]: v for k, v in TREE.items()})

    def test_an_empty_value_does_not_take_the_next_argument(self):
        listed = self.run_tool("--list-checks", params=False).stdout.decode().splitlines()
        checks = ",".join(line.split()[0] for line in listed)
        unknown = b" no check named '' (checks: all,%s)" % checks.encode()
        cases = [(["--warn=", "src"], b"--warn:" + unknown),
                 (["--no-warn=", "src"], b"--no-warn:" + unknown),
                 (["--fatal=", "src"], b"--fatal:" + unknown),
                 (["--max-listed=", "src"], b"--max-listed wants a number of lines (0 for all), not ''"),
                 (["--check", "--ext=", "src"], b"--ext wants extensions, not an empty one"),
                 (["--check", "--shard=", "src"], b"--shard wants K/N with 1 <= K <= N, not ''"),
                 (["--check", "--files-from=", "src"],
                  b"--files-from wants a FILE (or - for standard input), not an empty name"),
                 (["--output-dir=", "src"], b"--output-dir needs a folder")]
        for args, message in cases:
            with self.subTest(args=args):
                self.assertUsageError(args, message)
                self.assertEqual(read_tree(self.path("src")), {k[4:]: v for k, v in TREE.items()})

    def test_a_value_that_looks_like_an_option_stays_the_value(self):
        result = self.run_tool("--explain", "--warn=")
        self.assertStatus(result, 0)
        self.assertEqual(result.stdout, b"--warn=\nno replacement\n")

    def test_explain_names_the_list_it_does_not_take(self):
        self.assertUsageError(["--explain", "ZORBody", "--files-from", os.devnull],
                              b"--explain takes no --files-from")
        self.assertUsageError(["--explain", "ZORBody", "src"], b"--explain takes no PATH")

    @unittest.skipUnless(os.path.exists("/dev/full"), "needs /dev/full")
    def test_help_and_version_into_a_full_output_fail(self):
        for option in ("--help", "--version"):
            with self.subTest(option=option), open("/dev/full", "wb") as full:
                result = self.run_tool(option, params=False, stdout=full)
                self.assertEqual(result.returncode, 3, result.stderr)
                self.assertEqual(result.stderr,
                                 b"zorkrn-migrate: cannot write standard output: No space left on device\n")


class UnreadableListTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.dir, TREE)

    def test_a_folder_or_a_missing_file_as_the_list_is_a_read_error(self):
        for listed, reason in (("src", b"Is a directory"), ("gone.txt", b"No such file or directory")):
            with self.subTest(listed=listed):
                result = self.run_tool("--check", "--files-from", listed)
                self.assertStatus(result, 3)
                self.assertIn(b"zorkrn-migrate: cannot read %s: %s\n" % (listed.encode(), reason),
                              result.stderr)

    def test_a_folder_as_standard_input_is_a_read_error(self):
        folder = os.open(self.path("src"), os.O_RDONLY)
        self.addCleanup(os.close, folder)
        result = self.run_tool("-o", "out", "--files-from", "-", stdin=folder, input=None)
        self.assertStatus(result, 3)
        self.assertIn(b"zorkrn-migrate: cannot read standard input: Is a directory\n", result.stderr)

    def test_the_list_still_reads_from_a_pipe(self):
        result = self.run_tool("--check", "--files-from", "/dev/stdin", input=b"src/a.cpp\n")
        self.assertStatus(result, 1)
        self.assertEqual(result.stdout, b"src/a.cpp\n")


if __name__ == "__main__":
    unittest.main()
