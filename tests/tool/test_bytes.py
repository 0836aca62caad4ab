"""Text is bytes: diffs that apply, line ends and high bytes kept, NUL files
left alone, the same output for any number of jobs, a second run that
changes nothing."""
import os
import shutil
import subprocess
import unittest

from tool_test_support import SOURCE_DIR, ToolTestCase, make_tree, migrated, mtimes, read_tree

# Lines that change far apart, so the diff has several hunks.
LONG = b"".join(b"line %d ZORBody\n" % i if i in (2, 30, 36) else b"line %d\n" % i
                for i in range(1, 60))
TREE = {
    "plain.cpp": b"ZORBody b;\nint Alpha;\n",
    "long.cpp": LONG,
    "crlf.cpp": b"// windows\r\nZORBody b;\r\nint Alpha;\r\nint x;\r\n",
    "no_newline.cpp": b"int x;\nint Alpha;",
    "no_newline_context.cpp": b"int Alpha;\nint x;\nint y;",
    "high_bytes.cpp": b"// caf\xc3\xa9 \xff\xfe\nconst char* s = \"\xe9ZORBody\xe9\";\nZORBody\x80x;\n",
    "unchanged.cpp": b"int x;\n",
    "empty.cpp": b"",
}


class DiffTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.path("tree"), TREE)

    def expected_output(self):
        self.assertStatus(self.run_tool("-q", "-o", "out", "tree"), 0)
        return read_tree(self.path("out"))

    def test_migration_keeps_line_ends_and_high_bytes_byte_for_byte(self):
        output = self.expected_output()
        self.assertEqual(output, {name: migrated(text) for name, text in TREE.items()})

    def test_diff_applies_with_git_apply_and_patch(self):
        expected = self.expected_output()
        diff = self.run_tool("-j", "3", "tree")
        self.assertStatus(diff, 0)
        self.assertIn(b"\\ No newline at end of file\n", diff.stdout)
        self.assertEqual(diff.stdout.count(b"\n@@ -"), 7)
        for applier in (["git", "apply", "--whitespace=nowarn", "-"],
                        ["patch", "-p1", "--quiet"]):
            with self.subTest(applier=applier[0]):
                copy = self.path("copy-" + applier[0])
                shutil.copytree(self.path("tree"), os.path.join(copy, "tree"))
                applied = subprocess.run(applier, cwd=copy, input=diff.stdout,
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                self.assertEqual(applied.returncode, 0, applied.stderr)
                self.assertEqual(read_tree(os.path.join(copy, "tree")), expected)

    def test_hunks_carry_three_lines_of_context(self):
        result = self.run_tool("tree/long.cpp")
        hunks = result.stdout.split(b"\n@@ ")[1:]
        self.assertEqual(len(hunks), 2)  # lines 30 and 36 share a hunk, 2 has its own
        self.assertTrue(hunks[0].startswith(b"-1,5 +1,5 @@\n line 1\n-line 2 ZORBody\n"))
        self.assertTrue(hunks[1].startswith(b"-27,13 +27,13 @@\n line 27\n line 28\n line 29\n"))
        self.assertTrue(hunks[1].endswith(b" line 37\n line 38\n line 39\n"))


class NulFileTest(ToolTestCase):
    TEXT = b"ZORBody a;\n\0ZORBody b;\n"

    def setUp(self):
        super().setUp()
        make_tree(self.path("tree"), {"nul.cpp": self.TEXT, "ok.cpp": b"ZORBody c;\n"})

    def test_in_place_skips_it_untouched(self):
        before = mtimes(self.path("tree"))["nul.cpp"]
        result = self.run_tool("-i", "tree")
        self.assertStatus(result, 0)
        self.assertIn(b"zorkrn-migrate: tree/nul.cpp holds a NUL byte; skipped\n", result.stderr)
        self.assertIn(b"1 file scanned, 1 changed, 1 skipped", result.stderr)
        self.assertEqual(read_tree(self.path("tree")),
                         {"nul.cpp": self.TEXT, "ok.cpp": b"ZORIKRNBody c;\n"})
        self.assertEqual(mtimes(self.path("tree"))["nul.cpp"], before)

    def test_output_dir_copies_it_unchanged(self):
        result = self.run_tool("-o", "out", "tree")
        self.assertStatus(result, 0)
        self.assertIn(b"tree/nul.cpp holds a NUL byte; copied unchanged\n", result.stderr)
        self.assertEqual(read_tree(self.path("out"))["nul.cpp"], self.TEXT)

    def test_stdout_gives_it_back_unchanged(self):
        result = self.run_tool("--stdout", "-", input=self.TEXT)
        self.assertEqual(result.stdout, self.TEXT)

    def test_strict_fails_the_run_on_a_file_left_unmigrated(self):
        utf16 = "ZORBody a;\n".encode("utf-16")
        make_tree(self.path("tree"), {"utf16.h": utf16})
        os.symlink("ok.cpp", self.path("tree", "link.cpp"))
        nul, link = b"tree/nul.cpp holds a NUL byte; ", b"tree/link.cpp is a symbolic link; not followed"
        cases = [(["--check", "tree"], 1, [nul + b"skipped", b"tree/utf16.h holds a NUL byte; skipped"], 2),
                 (["--check", "-q", "tree"], 1, [nul + b"skipped"], 2),
                 (["--check", "tree/nul.cpp", "tree/ok.cpp"], 1, [nul + b"skipped"], 1),
                 (["--check", "tree/ok.cpp", "tree/link.cpp"], 1, [link], 1),
                 (["-i", "tree/nul.cpp", "tree/ok.cpp"], 0, [nul + b"skipped"], 1),
                 (["-o", "out", "tree"], 0, [nul + b"copied unchanged"], 2),
                 (["--stdout", "tree/nul.cpp"], 0, [nul + b"copied unchanged"], 1)]
        for args, status, reasons, skipped in cases:
            with self.subTest(args=args):
                without = self.run_tool(*args)
                self.assertStatus(without, status)
                result = self.run_tool("--strict", *args)
                self.assertStatus(result, 5)
                for reason in reasons:
                    self.assertIn(b"zorkrn-migrate: " + reason + b"\n", result.stderr)
                self.assertIn(b"zorkrn-migrate: exit status 5: --strict, and %d file%s left unmigrated (skipped)\n"
                              % (skipped, b"" if skipped == 1 else b"s"), result.stderr)
                self.assertEqual(read_tree(self.path("tree"))["nul.cpp"], self.TEXT)


class DeterminismTest(ToolTestCase):
    def test_diffs_past_what_waiting_files_may_hold_come_out_whole_and_in_order(self):
        # A slow first file, then diffs of about 40 MB in all: the files
        # finished behind it hold more than the run lets them hold, so the
        # others wait for its report and go on.
        files = {"a/first.cpp": b"ZORBody x; // ZORBody\n" * 60000}
        for i in range(120):
            files["b/f%03d.cpp" % i] = b"ZORBody v%d;\n" % i * 12000
        make_tree(self.path("tree"), files)
        runs = [self.run_tool("-j", jobs, "--no-warn=all", "tree") for jobs in ("1", "8")]
        self.assertStatus(runs[1], 0)
        self.assertGreater(len(runs[0].stdout), 32 << 20)
        self.assertEqual(runs[0].stdout, runs[1].stdout)

    def test_one_job_and_eight_jobs_print_the_same_bytes(self):
        files = {}
        for i in range(300):
            # Sizes that differ a lot, so later files often finish first.
            filler = b"int x;\n" * (4000 if i % 7 == 0 else 1)
            body = b"ZORBody v%d;\n" % i if i % 3 else b"int unchanged;\n"
            files["d%02d/f%03d.cpp" % (i % 10, i)] = filler + body
        files["d03/nul.cpp"] = b"\0"
        make_tree(self.path("tree"), files)
        for mode in ([], ["--check"], ["-v", "--check"]):
            with self.subTest(mode=mode):
                runs = [self.run_tool(*mode, "-j", jobs, "tree") for jobs in ("1", "8")]
                self.assertEqual(runs[0].returncode, runs[1].returncode)
                self.assertEqual(runs[0].stdout, runs[1].stdout)
                self.assertGreater(len(runs[0].stdout), 1000)
                # The summary's last line holds the time: compare what comes before.
                self.assertEqual(runs[0].stderr.rsplit(b" in ", 1)[0],
                                 runs[1].stderr.rsplit(b" in ", 1)[0])
        # Job counts whose writers and migration threads wait for each other
        # in different ways (more writers than jobs; more writers than files
        # in flight).
        trees = []
        for jobs in ("1", "3", "8", "16"):
            self.assertStatus(self.run_tool("-q", "-o", "out" + jobs, "-j", jobs, "tree"), 0)
            trees.append(read_tree(self.path("out" + jobs)))
        self.assertEqual(len(trees[0]), len(files))
        for tree in trees[1:]:
            self.assertEqual(tree, trees[0])


class GrowingTextTest(ToolTestCase):
    """A migrated text is built in room reserved for it, an eighth more than
    the file: texts that grow by half, with unchanged runs of every length
    between the replacements, come out whole, whether the warnings' checks
    trace the replacements or not."""

    def test_texts_that_outgrow_their_room_come_out_whole(self):
        files = {
            # 8 characters become 12, for ever larger files
            "grows%d.cpp" % count: b"ZORBody " * count for count in (1, 9, 200, 5000)
        }
        # runs of 1 to 40 characters between replacements, of each length of piece
        files["runs.cpp"] = b"".join(b"ZOREdge" + b";" * run + b"Alpha" + b"(" * (41 - run) for run in range(1, 41))
        make_tree(self.path("tree"), files)
        expected = {name: migrated(text) for name, text in files.items()}
        for checks in (["-q"], []):
            with self.subTest(checks=checks):
                out = "out%d" % len(checks)
                self.assertStatus(self.run_tool(*checks, "-o", out, "tree"), 0)
                written = read_tree(self.path(out))
                # By name: a diff of the large texts would take minutes.
                self.assertEqual(sorted(written), sorted(expected))
                self.assertEqual([name for name in expected if written[name] != expected[name]], [])
        piped = self.run_tool("--stdout", "-", input=files["grows5000.cpp"])
        self.assertStatus(piped, 0)
        self.assertTrue(piped.stdout == expected["grows5000.cpp"], "the piped text differs")


class CheckAgreesWithOutputTest(ToolTestCase):
    """--check compares the migrated text with the file as it goes, without
    keeping it: it must name exactly the files whose output differs."""

    PARAMS = b"""[interfaced]
ZORBody Public
[subst]
Same Same
Long Longer
Shorter Short
"""

    def test_check_names_the_files_that_output_changes(self):
        files = {
            "same.cpp": b"Same Same;\nSame",             # replaced by itself: unchanged
            "longer_at_end.cpp": b"int x; Long",          # the output runs past the original
            "shorter_at_end.cpp": b"int x; Shorter",      # the output stops short of it
            "longer_first.cpp": b"Long a;\nint tail;\n",
            "letter.h": b"class ZORBody;\n",
            "plain.h": b"int Longish; Samey;\n",
            "empty.h": b"",
        }
        make_tree(self.path("tree"), files)
        params = self.path("check.par")
        with open(params, "wb") as file:
            file.write(self.PARAMS)
        self.assertStatus(self.run_tool("-p", params, "-q", "-o", "out", "tree", params=False), 0)
        output = read_tree(self.path("out"))
        differing = sorted(b"tree/" + name.encode() + b"\n" for name, text in files.items()
                           if output[name] != text)
        self.assertEqual(len(differing), 4)
        for jobs in ("1", "3"):
            check = self.run_tool("-p", params, "-q", "--check", "-j", jobs, "tree", params=False)
            self.assertStatus(check, 1)
            self.assertEqual(check.stdout, b"".join(differing))


class IdempotenceTest(ToolTestCase):
    def test_a_second_run_on_the_bundled_example_changes_nothing(self):
        example = os.path.join(SOURCE_DIR, "examples")
        params = os.path.join(example, "migration.par")
        shutil.copytree(os.path.join(example, "src"), self.path("src"))
        first = self.run_tool("-p", params, "-i", "src", params=False)
        self.assertStatus(first, 0)
        self.assertRegex(first.stderr, rb"[1-9][0-9]* changed")
        migrated_once = read_tree(self.path("src"))
        second = self.run_tool("-p", params, "--check", "src", params=False)
        self.assertStatus(second, 0)
        self.assertEqual(second.stdout, b"")
        self.assertEqual(read_tree(self.path("src")), migrated_once)


if __name__ == "__main__":
    unittest.main()
