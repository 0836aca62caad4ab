"""Mistakes on the command line and in the --files-from list end with a
usage error (2) or a read error (3), never with status 0 on nothing."""
import os
import unittest

from tool_test_support import ToolTestCase, make_tree, read_tree

TREE = {"src/a.cpp": b"ZORBody a;\n", "src/sub/b.cpp": b"ZORBody b;\n"}
USAGE_LINE = b"Usage: zorkrn-migrate -p PARAMS"


class UsageMistakeTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.dir, TREE)

    def assertUsageError(self, args, message, input=None):
        result = self.run_tool(*args, input=input)
        self.assertStatus(result, 2)
        self.assertIn(b"zorkrn-migrate: " + message + b"\n", result.stderr)
        self.assertIn(USAGE_LINE, result.stderr)
        self.assertEqual(result.stdout, b"")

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
