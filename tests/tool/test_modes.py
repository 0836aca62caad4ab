"""The modes of zorkrn-migrate, its exit statuses and what it prints."""
import os
import pty
import re
import stat
import subprocess
import unittest

from tool_test_support import TOOL, ToolTestCase, make_tree, migrated, mtimes, read_tree

TREE = {
    "src/a.cpp": b"ZORBody* b = MakeBody();\nint Alpha = 1;\n",
    "src/b.h": b"// nothing to change here\nint x;\n",
    "src/sub/c.cc": b"ZOREdge e;\n",
    "src/notes.txt": b"ZORBody in a text file\n",
}
CHANGED = ["src/a.cpp", "src/sub/c.cc"]


class ModesTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.dir, TREE)
        self.before = mtimes(self.path("src"))

    def assertTreeUntouched(self):
        self.assertEqual(read_tree(self.path("src")), {k[4:]: v for k, v in TREE.items()})
        self.assertEqual(mtimes(self.path("src")), self.before)

    def test_preview_prints_a_diff_and_writes_nothing(self):
        result = self.run_tool("src")
        self.assertStatus(result, 0)
        self.assertEqual(result.stdout,
                         b"--- a/src/a.cpp\n+++ b/src/a.cpp\n@@ -1,2 +1,2 @@\n"
                         b"-ZORBody* b = MakeBody();\n-int Alpha = 1;\n"
                         b"+ZORIKRNBody* b = MakeBody();\n+int Omega = 1;\n"
                         b"--- a/src/sub/c.cc\n+++ b/src/sub/c.cc\n@@ -1,1 +1,1 @@\n"
                         b"-ZOREdge e;\n+ZORKRNEdge e;\n")
        self.assertNotIn(b"b.h", result.stdout)
        self.assertNotIn(b"notes.txt", result.stdout)  # not a C++ extension
        self.assertTreeUntouched()

    def test_in_place_rewrites_only_the_changed_files(self):
        os.chmod(self.path("src/a.cpp"), 0o640)
        os.chmod(self.path("src/sub/c.cc"), 0o755)
        os.utime(self.path("src/b.h"), ns=(1, 1_000_000_000))
        result = self.run_tool("-i", "src")
        self.assertStatus(result, 0)
        self.assertEqual(result.stdout, b"")
        tree = read_tree(self.path("src"))
        for relative in CHANGED:
            self.assertEqual(tree[relative[4:]], migrated(TREE[relative]))
        self.assertEqual(tree["b.h"], TREE["src/b.h"])
        self.assertEqual(os.stat(self.path("src/b.h")).st_mtime_ns, 1_000_000_000)
        self.assertEqual(stat.S_IMODE(os.stat(self.path("src/a.cpp")).st_mode), 0o640)
        self.assertEqual(stat.S_IMODE(os.stat(self.path("src/sub/c.cc")).st_mode), 0o755)
        self.assertEqual(sorted(os.listdir(self.path("src"))), ["a.cpp", "b.h", "notes.txt", "sub"])

    @unittest.skipUnless(os.geteuid() == 0, "only root can give a file away")
    def test_in_place_keeps_the_owner_when_run_as_root(self):
        os.chown(self.path("src/a.cpp"), 1234, 5678)
        self.assertStatus(self.run_tool("-i", "src"), 0)
        status = os.stat(self.path("src/a.cpp"))
        self.assertEqual((status.st_uid, status.st_gid), (1234, 5678))
        self.assertEqual(read_tree(self.path("src"))["a.cpp"], migrated(TREE["src/a.cpp"]))

    def test_protected_mode_gives_every_letter_the_tag_VRN(self):
        result = self.run_tool("--protected", "--stdout", "src/a.cpp")
        self.assertStatus(result, 0)
        self.assertEqual(result.stdout, b"ZORIVRNBody* b = MakeBody();\nint Omega = 1;\n")

    def test_output_dir_writes_the_whole_tree_with_the_selected_files_migrated(self):
        result = self.run_tool("-o", "out", "src")
        self.assertStatus(result, 0)
        self.assertEqual(read_tree(self.path("out")), {
            "a.cpp": migrated(TREE["src/a.cpp"]),
            "b.h": TREE["src/b.h"],
            "notes.txt": TREE["src/notes.txt"],
            "sub/c.cc": migrated(TREE["src/sub/c.cc"]),
        })
        self.assertTreeUntouched()

    def test_output_dir_with_selected_only_writes_every_selected_file_alone(self):
        result = self.run_tool("-o", "out", "--selected-only", "src")
        self.assertStatus(result, 0)
        self.assertEqual(read_tree(self.path("out")), {
            "a.cpp": migrated(TREE["src/a.cpp"]),
            "b.h": TREE["src/b.h"],
            "sub/c.cc": migrated(TREE["src/sub/c.cc"]),
        })
        self.assertTreeUntouched()

    def test_check_lists_the_files_to_change_and_fails(self):
        result = self.run_tool("--check", "src")
        self.assertStatus(result, 1)
        self.assertEqual(result.stdout, b"".join(p.encode() + b"\n" for p in CHANGED))
        self.assertTreeUntouched()

    def test_check_passes_once_migrated(self):
        self.assertStatus(self.run_tool("-i", "-q", "src"), 0)
        result = self.run_tool("--check", "src")
        self.assertStatus(result, 0)
        self.assertEqual(result.stdout, b"")

    def test_stdout_gives_the_whole_text_of_a_file_or_of_standard_input(self):
        for args, given in ((["src/a.cpp"], None), (["-"], TREE["src/a.cpp"])):
            result = self.run_tool("--stdout", *args, input=given)
            self.assertStatus(result, 0)
            self.assertEqual(result.stdout, migrated(TREE["src/a.cpp"]))
        unchanged = self.run_tool("--stdout", "src/b.h")
        self.assertEqual(unchanged.stdout, TREE["src/b.h"])
        self.assertTreeUntouched()

    def test_summary_verbose_and_quiet(self):
        summary = self.run_tool("--check", "src").stderr
        scanned = sum(len(text) for path, text in TREE.items() if not path.endswith(".txt"))
        self.assertRegex(summary, rb"^zorkrn-migrate: 3 files scanned, 2 would change, 0 skipped, "
                                  rb"%d bytes in [0-9.]+ s\n"
                                  rb"zorkrn-migrate: checks: none; 0 of 3 entries unused\n$" % scanned)
        verbose = self.run_tool("--check", "-v", "src").stderr
        self.assertIn(b"zorkrn-migrate: would change src/a.cpp\n", verbose)
        self.assertIn(b"zorkrn-migrate: would change src/sub/c.cc\n", verbose)
        for args in (["src"], ["--check", "src"]):  # neither writes anything
            self.assertIn(b", 2 would change, ", self.run_tool(*args).stderr)
        for args in (["-o", "out", "-v", "src"], ["-i", "src"]):
            wrote = self.run_tool(*args).stderr
            self.assertRegex(wrote, rb"3 files scanned, 2 changed, ")
            self.assertNotIn(b"would", wrote)
        self.assertEqual(self.run_tool("--check", "-q", "src").stderr, b"")

    def test_no_progress_line_on_a_short_run_even_on_a_terminal(self):
        controller, terminal = pty.openpty()
        self.addCleanup(os.close, controller)
        with os.fdopen(terminal, "wb") as stderr:
            result = subprocess.run([TOOL, "-p", self.params, "-o", "out", "src"], cwd=self.dir,
                                    stdout=subprocess.PIPE, stderr=stderr, timeout=60)
        self.assertEqual(result.returncode, 0)
        printed = os.read(controller, 4096)
        self.assertTrue(printed.startswith(b"zorkrn-migrate: 3 files scanned"), printed)
        self.assertNotIn(b"\r", printed.replace(b"\r\n", b"\n"))

    def test_version_and_help(self):
        version = self.run_tool("--version", params=False)
        self.assertStatus(version, 0)
        self.assertRegex(version.stdout, rb"^zorkrn-migrate \d+\.\d+\.\d+")
        help_text = self.run_tool("--help", params=False)
        self.assertStatus(help_text, 0)
        for option in (b"--params", b"--in-place", b"--output-dir", b"--check", b"--stdout",
                       b"--jobs", b"--shard", b"--files-from", b"--exclude", b"--ext",
                       b"--null", b"--no-ignore", b"--color"):
            self.assertIn(option, help_text.stdout)
        # The options come in groups, without CLI11's lists of what each excludes or needs.
        headings = re.findall(rb"(?m)^([A-Z][\w ]*):$", help_text.stdout)
        self.assertEqual(headings, [b"Positionals", b"Modes", b"Parameter files and rules", b"Selection",
                                    b"Output", b"Audit", b"Speed", b"Information", b"Checks"])
        self.assertNotRegex(help_text.stdout, rb"Excludes:|Needs:")
        names = re.findall(rb"(?m)^  (-\S+)", help_text.stdout)
        self.assertEqual(len(names), len(set(names)))


class ExitStatusTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.dir, TREE)

    def test_usage_errors_give_2_and_the_usage_line(self):
        cases = [
            (False, []),                                # no -p
            (False, ["src"]),                           # no -p
            (True, []),                                 # no PATH
            (True, ["--no-such-option", "src"]),
            (True, ["-i", "--check", "src"]),           # two modes
            (True, ["-i", "-o", "out", "src"]),
            (True, ["--shard", "0/3", "src"]),
            (True, ["--shard", "4/3", "src"]),
            (True, ["--shard", "x", "src"]),
            (True, ["--jobs", "0", "src"]),
            (True, ["--stdout", "src/a.cpp", "src/b.h"]),
            (True, ["-i", "-"]),
        ]
        for params, args in cases:
            with self.subTest(args=args):
                result = self.run_tool(*args, params=params)
                self.assertStatus(result, 2)
                self.assertIn(b"Usage: zorkrn-migrate -p PARAMS", result.stderr)
                self.assertEqual(read_tree(self.path("src"))["a.cpp"], TREE["src/a.cpp"])
        self.assertFalse(os.path.exists(self.path("out")))

    def test_broken_parameter_file_gives_4_before_any_source_is_read(self):
        missing = self.run_tool("-p", self.path("missing.par"), "-i", "src", params=False)
        self.assertStatus(missing, 4)
        self.assertIn(("%s: error: cannot open" % self.path("missing.par")).encode(), missing.stderr)
        self.assertEqual(read_tree(self.path("src"))["a.cpp"], TREE["src/a.cpp"])

    def test_a_second_parameter_file_adds_to_the_first(self):
        with open(self.path("more.par"), "wb") as file:
            file.write(b"[subst]\nint long\n")
        result = self.run_tool("-p", self.path("more.par"), "--stdout", "src/a.cpp")
        self.assertStatus(result, 0)
        self.assertEqual(result.stdout, migrated(TREE["src/a.cpp"]).replace(b"int", b"long"))


if __name__ == "__main__":
    unittest.main()
