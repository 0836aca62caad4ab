"""Files that cannot be read or written, files reached twice, and the
output folder's boundaries."""
import json
import os
import resource
import unittest

from tool_test_support import (TOOL, ToolTestCase, become, give_tree_to, make_tree, migrated, read_tree,
                               tool_any_user_can_run, unused_uid)

TREE = {
    "src/a.cpp": b"ZORBody a;\n",
    "src/b.cpp": b"ZORBody b;\n",
    "src/c.cpp": b"int Alpha;\n",
}


class FailureTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.dir, TREE)

    def assertOthersMigrated(self, failed):
        tree = read_tree(self.path("src"))
        for relative, text in TREE.items():
            if relative != failed:
                self.assertEqual(tree[relative[4:]], migrated(text), relative)
        self.assertEqual(sorted(os.listdir(self.path("src"))), ["a.cpp", "b.cpp", "c.cpp"])

    def test_read_only_file_is_reported_and_left_as_it_is(self):
        os.chmod(self.path("src/b.cpp"), 0o444)
        result = self.run_tool("-i", "src")
        self.assertStatus(result, 3)
        self.assertIn(b"zorkrn-migrate: cannot write src/b.cpp: Permission denied\n", result.stderr)
        self.assertIn(b"2 files scanned, 2 changed, 0 skipped, 1 failed", result.stderr)
        self.assertEqual(read_tree(self.path("src"))["b.cpp"], TREE["src/b.cpp"])
        self.assertOthersMigrated("src/b.cpp")

    def test_a_file_that_failed_has_that_one_outcome_everywhere(self):
        os.chmod(self.path("src/b.cpp"), 0o444)
        result = self.run_tool("-i", "-v", "--report", "r.json", "src")
        self.assertStatus(result, 3)
        self.assertIn(b"zorkrn-migrate: changed src/a.cpp\nzorkrn-migrate: cannot write src/b.cpp: Permission denied\n"
                      b"zorkrn-migrate: changed src/c.cpp\n", result.stderr)
        self.assertIn(b"zorkrn-migrate: 2 files scanned, 2 changed, 0 skipped, 1 failed", result.stderr)
        with open(self.path("r.json")) as file:
            report = json.load(file)
        self.assertEqual(report["totals"]["files_scanned"], 2)
        self.assertEqual([item["path"] for item in report["files"]], ["src/a.cpp", "src/c.cpp"])

    def test_failed_write_leaves_the_file_whole(self):
        # A file size limit makes every write beyond it fail, for root too.
        big = b"ZORBody big;\n" + b"x" * 20000 + b"\n"
        make_tree(self.dir, {"src/b.cpp": big})

        def limit_file_size():
            resource.setrlimit(resource.RLIMIT_FSIZE, (8192, 8192))

        result = self.run_tool("-i", "src", preexec_fn=limit_file_size)
        self.assertStatus(result, 3)
        self.assertIn(b"zorkrn-migrate: cannot write src/b.cpp: File too large\n", result.stderr)
        self.assertEqual(read_tree(self.path("src"))["b.cpp"], big)
        self.assertOthersMigrated("src/b.cpp")

    def test_unreadable_file_is_reported(self):
        os.chmod(self.path("src/b.cpp"), 0)
        preexec_fn, tool = None, TOOL
        if os.geteuid() == 0:
            # Permission bits do not stop root: run as the tree's owner.
            uid = unused_uid()
            give_tree_to(self.dir, uid)
            preexec_fn, tool = lambda: become(uid), tool_any_user_can_run()
        result = self.run_tool("-i", "src", preexec_fn=preexec_fn, tool=tool)
        self.assertStatus(result, 3)
        self.assertIn(b"zorkrn-migrate: cannot read src/b.cpp: Permission denied\n", result.stderr)
        self.assertOthersMigrated("src/b.cpp")

    @unittest.skipUnless(os.path.exists("/dev/full"), "needs /dev/full")
    def test_failed_standard_output_is_reported(self):
        for args in (["src"], ["--stdout", "src/a.cpp"]):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                result = self.run_tool(*args, stdout=full)
                self.assertEqual(result.returncode, 3, result.stderr)
                self.assertIn(b"zorkrn-migrate: cannot write standard output: No space left on device\n",
                              result.stderr)

    def test_missing_file_is_reported_while_the_rest_is_migrated(self):
        listed = b"src/a.cpp\nsrc/gone.cpp\nsrc/b.cpp\n"
        result = self.run_tool("-i", "--files-from", "-", "src/c.cpp", input=listed)
        self.assertStatus(result, 3)
        self.assertIn(b"zorkrn-migrate: cannot read src/gone.cpp: No such file or directory\n",
                      result.stderr)
        self.assertOthersMigrated(None)


class OnceEachTest(ToolTestCase):
    def test_a_file_reached_several_ways_is_migrated_once(self):
        make_tree(self.dir, {"one/a.cpp": b"ZORBody a;\n"})
        os.link(self.path("one/a.cpp"), self.path("one/hard_link.cpp"))
        os.symlink("one", self.path("also_one"))
        result = self.run_tool("--check", "one", "one/a.cpp", "./one", "one/hard_link.cpp")
        self.assertStatus(result, 1)
        self.assertEqual(result.stdout, b"one/a.cpp\n")
        in_place = self.run_tool("-i", "one", "one/a.cpp")
        self.assertStatus(in_place, 0)
        self.assertIn(b"1 file scanned, 1 changed", in_place.stderr)
        self.assertEqual(read_tree(self.path("one"))["a.cpp"], b"ZORIKRNBody a;\n")

    def test_symbolic_links_are_not_followed(self):
        make_tree(self.dir, {"outside/target.cpp": b"ZORBody t;\n", "src/a.cpp": b"ZORBody a;\n"})
        os.symlink("../outside/target.cpp", self.path("src/link.cpp"))
        os.symlink("../outside", self.path("src/linked_folder"))
        result = self.run_tool("-i", "src", "src/link.cpp")
        self.assertStatus(result, 0)
        self.assertIn(b"zorkrn-migrate: src/link.cpp is a symbolic link; not followed\n", result.stderr)
        self.assertEqual(read_tree(self.path("outside")), {"target.cpp": b"ZORBody t;\n"})
        self.assertTrue(os.path.islink(self.path("src/link.cpp")))
        self.assertEqual(read_tree(self.path("src"))["a.cpp"], b"ZORIKRNBody a;\n")


class OutputFolderTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.dir, TREE)

    def test_refusals(self):
        cases = [
            (["-o", "src/out", "src"], b"the output folder src/out lies inside the source folder src"),
            (["-o", ".", "src"], b"the source folder src lies inside the output folder ."),
            (["-o", "out", "--files-from", "-"], b"refusing to write ../x.cpp outside the output folder"),
            (["-o", "out", "--files-from", "-"], b"refusing to write " + self.path("src/a.cpp").encode()),
            (["-o", "src", "--files-from", "-"], b"the source src/a.cpp lies inside the output folder src"),
            (["-o", "out", "src/a.cpp", "other/a.cpp"],
             b"src/a.cpp and other/a.cpp would both be written to out/a.cpp"),
        ]
        make_tree(self.dir, {"other/a.cpp": b"int Alpha;\n", "x.cpp": b"int Alpha;\n"})
        lists = [None, None, b"../x.cpp\n", self.path("src/a.cpp").encode() + b"\n",
                 b"src/a.cpp\n", None]
        for (args, message), listed in zip(cases, lists):
            with self.subTest(args=args):
                cwd = self.path("src") if listed == b"../x.cpp\n" else None
                result = self.run_tool(*args, input=listed, cwd=cwd)
                self.assertStatus(result, 2)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(self.path("out")))
                self.assertFalse(os.path.exists(self.path("src/out")))
        self.assertEqual(read_tree(self.path("src")), {k[4:]: v for k, v in TREE.items()})

    def test_a_link_above_a_sources_folder_is_resolved(self):
        # The link lies two folders above the file: its folder's own name is no link.
        make_tree(self.dir, {"out/sub/e/a.cpp": b"ZORBody a;\n"})
        os.makedirs(self.path("d"))
        os.symlink("../out/sub", self.path("d/via"))
        result = self.run_tool("-o", "out", "--files-from", "-", input=b"src/a.cpp\nd/via/e/a.cpp\n")
        self.assertStatus(result, 2)
        self.assertIn(b"the source d/via/e/a.cpp lies inside the output folder out", result.stderr)
        self.assertEqual(read_tree(self.path("out")), {"sub/e/a.cpp": b"ZORBody a;\n"})

    def test_files_from_lands_at_the_listed_paths(self):
        result = self.run_tool("-o", "out", "--files-from", "-", input=b"./src/a.cpp\nsrc/c.cpp\n")
        self.assertStatus(result, 0)
        self.assertEqual(read_tree(self.path("out")),
                         {"src/a.cpp": b"ZORIKRNBody a;\n", "src/c.cpp": b"int Omega;\n"})


if __name__ == "__main__":
    unittest.main()
