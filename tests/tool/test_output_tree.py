"""-o writes the whole tree of the folders walked: the selected files
migrated, the others copied byte for byte with their permission bits, links
into the tree made again, empty folders made; links out of it and special
files passed over with a note; .git and what git ignores left out. The tree
builds, and it is the same as a copy of the sources with the selected files
migrated, also put together from its shards."""
import os
import resource
import shutil
import subprocess
import tempfile
import unittest

from tool_test_support import ToolTestCase, make_tree, migrated

TREE = {
    "src/CMakeLists.txt": b"cmake_minimum_required(VERSION 3.10)\nproject(tiny CXX)\n"
                          b"add_executable(tiny main.cpp)\n",
    "src/main.cpp": b"struct ZORBody {};\nint main() { ZORBody body; (void)body; return 0; }\n",
    "src/lib/util.h": b"int Alpha();\n",
    "src/lib/notes.txt": b"ZORBody stays ZORBody in a text file\n",
    "src/lib/data.bin": bytes(range(256)) * 40,
    "src/run.sh": b"#!/bin/sh\necho ZORBody\n",
    "src/.clang-format": b"BasedOnStyle: ZORBody\n",
    "src/.github/check.cpp": b"ZORBody hidden;\n",
    "src/.git/HEAD": b"ref: refs/heads/main\n",
}


def tree_of(root):
    """Every entry under root: a file as (bytes, permission bits), a link as
    ('link', target), a folder as 'folder'."""
    entries = {}
    for folder, subfolders, names in os.walk(root):
        for name in subfolders + names:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root)
            if os.path.islink(path):
                entries[relative] = ("link", os.readlink(path))
            elif os.path.isdir(path):
                entries[relative] = "folder"
            else:
                with open(path, "rb") as file:
                    entries[relative] = (file.read(), os.stat(path).st_mode & 0o7777)
    return entries


def read_tree(root):
    """Relative path -> bytes of every regular file under root (links not followed)."""
    return {relative: entry[0] for relative, entry in tree_of(root).items()
            if isinstance(entry, tuple) and entry[0] != "link"}


class OutputTreeTestCase(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.dir, TREE)
        os.chmod(self.path("src/run.sh"), 0o750)
        os.chmod(self.path("src/lib/data.bin"), 0o600)
        os.makedirs(self.path("src/empty/deeper"))
        os.symlink("lib/util.h", self.path("src/util-link.h"))
        os.symlink("../lib", self.path("src/lib/self-link"))
        os.symlink("missing.txt", self.path("src/dangling"))
        self.umask = os.umask(0o022)
        os.umask(self.umask)

    def expected_tree(self, *left_out):
        """A plain copy of the sources (links as links) without .git and the
        names left_out, the selected files migrated, the permission bits as
        the umask leaves them."""
        copy = os.path.join(tempfile.mkdtemp(dir=self.dir), "copy")
        shutil.copytree(self.path("src"), copy, symlinks=True, ignore=shutil.ignore_patterns(".git", *left_out))
        entries = tree_of(copy)
        for relative, entry in entries.items():
            if isinstance(entry, tuple) and entry[0] != "link":
                text, mode = entry
                selected = relative.endswith((".cpp", ".h")) and not relative.startswith(".")
                entries[relative] = (migrated(text) if selected else text, mode & ~self.umask & 0o777)
        return entries


class WholeTreeTest(OutputTreeTestCase):
    def test_the_tree_is_a_copy_with_the_selected_files_migrated(self):
        os.symlink("../outside.txt", self.path("src/out-link"))
        os.symlink("/etc/hostname", self.path("src/absolute-link"))
        os.mkfifo(self.path("src/lib/pipe"))
        result = self.run_tool("-o", "out", "src")
        self.assertStatus(result, 0)
        self.assertEqual(tree_of(self.path("out")), self.expected_tree("out-link", "absolute-link", "pipe"))
        self.assertEqual(tree_of(self.path("out"))["main.cpp"][0], migrated(TREE["src/main.cpp"]))
        self.assertEqual(tree_of(self.path("out"))[".github/check.cpp"][0], TREE["src/.github/check.cpp"])
        for note in (b"src/absolute-link is a symbolic link to /etc/hostname, outside the folder walked; "
                     b"not copied\n",
                     b"src/out-link is a symbolic link to ../outside.txt, outside the folder walked; not copied\n",
                     b"src/lib/pipe is not a regular file; skipped\n"):
            self.assertIn(b"zorkrn-migrate: " + note, result.stderr)
        self.assertIn(b" 2 changed, 10 copied, 3 skipped,", result.stderr)

    def test_selected_only_writes_the_selected_files_alone(self):
        result = self.run_tool("-o", "out", "--selected-only", "src")
        self.assertStatus(result, 0)
        self.assertEqual(read_tree(self.path("out")),
                         {"main.cpp": migrated(TREE["src/main.cpp"]), "lib/util.h": migrated(TREE["src/lib/util.h"])})

    def test_named_files_alone_are_written_for_a_file_path_and_a_list(self):
        with open(self.path("list"), "wb") as file:
            file.write(b"src/lib/util.h\nsrc/lib/notes.txt\n")
        cases = [(("src/main.cpp",), {"main.cpp": migrated(TREE["src/main.cpp"])}),
                 (("--files-from", "list"), {"src/lib/util.h": migrated(TREE["src/lib/util.h"])})]
        for arguments, expected in cases:
            with self.subTest(arguments=arguments):
                shutil.rmtree(self.path("out"), ignore_errors=True)
                self.assertStatus(self.run_tool("-o", "out", *arguments), 0)
                self.assertEqual(read_tree(self.path("out")), expected)

    def test_a_second_run_leaves_the_same_outputs_alone(self):
        self.assertStatus(self.run_tool("-o", "out", "src"), 0)
        before = {relative: os.lstat(os.path.join(self.path("out"), relative)).st_mtime_ns
                  for relative, entry in tree_of(self.path("out")).items() if entry != "folder"}
        os.utime(self.path("out/lib/notes.txt"), ns=(1, 1))
        before["lib/notes.txt"] = 1
        os.remove(self.path("out/util-link.h"))
        os.symlink("main.cpp", self.path("out/util-link.h"))
        with open(self.path("out/lib/data.bin"), "r+b") as file:
            file.write(b"changed")
        self.assertStatus(self.run_tool("-o", "out", "src"), 0)
        self.assertEqual(tree_of(self.path("out")), self.expected_tree())
        after = {relative: os.lstat(os.path.join(self.path("out"), relative)).st_mtime_ns
                 for relative in before}
        changed = sorted(relative for relative in before if before[relative] != after[relative])
        self.assertEqual(changed, ["lib/data.bin", "util-link.h"])

    @unittest.skipUnless(shutil.which("cmake") and shutil.which("ninja") and shutil.which("c++"),
                         "needs cmake, ninja and a C++ compiler")
    def test_the_output_of_a_cmake_project_builds(self):
        self.assertStatus(self.run_tool("-q", "-o", "out", "src"), 0)
        for step in (["cmake", "-S", "out", "-B", "build", "-G", "Ninja"], ["cmake", "--build", "build"]):
            built = subprocess.run(step, cwd=self.dir, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
            self.assertEqual(built.returncode, 0, built.stdout.decode(errors="replace"))
        self.assertEqual(subprocess.run([self.path("build", "tiny")], timeout=10).returncode, 0)


class AuditOfTheWholeTreeTest(OutputTreeTestCase):
    def test_a_copied_file_is_still_one_that_the_selection_leaves_out(self):
        make_tree(self.dir, {"src/lib/table.def": b"ZORBody row;\n", "src/lib/use.cpp": b'#include "table.def"\n'})
        for arguments in (["--check"], ["-o", "out"]):
            with self.subTest(arguments=arguments):
                result = self.run_tool(*arguments, "src")
                self.assertIn(b"src/lib/use.cpp:1:11: warning: 'table.def' names src/lib/table.def, "
                              b"which this run leaves out", result.stderr)


class IgnoredFilesTest(OutputTreeTestCase):
    @unittest.skipUnless(shutil.which("git"), "needs git")
    def test_what_git_ignores_is_left_out_unless_tracked_and_no_ignore_takes_all(self):
        make_tree(self.dir, {"src/.gitignore": b"build/\n*.log\n", "src/build/out.o": b"object\n",
                             "src/run.log": b"log\n", "src/kept.log": b"tracked\n"})
        env = dict(os.environ, GIT_CONFIG_GLOBAL=os.devnull, GIT_CONFIG_NOSYSTEM="1")
        shutil.rmtree(self.path("src/.git"))
        for command in (["init", "-q", "."], ["add", "-f", "kept.log"]):
            subprocess.run(["git", *command], cwd=self.path("src"), env=env, check=True)
        self.assertStatus(self.run_tool("-o", "out", "src", env=env), 0)
        written = tree_of(self.path("out"))
        self.assertNotIn(".git", written)
        self.assertEqual([name for name in ("build/out.o", "run.log", "kept.log", ".gitignore") if name in written],
                         ["kept.log", ".gitignore"])
        self.assertStatus(self.run_tool("-o", "all", "--no-ignore", "src", env=env), 0)
        self.assertTrue({"build/out.o", "run.log", "kept.log"} <= set(tree_of(self.path("all"))))
        self.assertNotIn(".git", tree_of(self.path("all")))

    def test_exclude_leaves_files_and_folders_out_of_the_tree(self):
        self.assertStatus(self.run_tool("-o", "out", "--exclude", "*.txt", "--exclude", "empty", "src"), 0)
        written = tree_of(self.path("out"))
        self.assertNotIn("lib/notes.txt", written)
        self.assertNotIn("empty", written)
        self.assertIn("lib/data.bin", written)


class ShardedTreeTest(OutputTreeTestCase):
    def test_the_shards_trees_together_are_the_whole_tree(self):
        os.link(self.path("src/lib/notes.txt"), self.path("src/lib/notes-again.txt"))
        self.assertStatus(self.run_tool("-q", "-o", "whole", "src"), 0)
        for count in (2, 3):
            with self.subTest(shards=count):
                together = {}
                for index in range(1, count + 1):
                    shard = "shard-%d-%d" % (count, index)
                    self.assertStatus(self.run_tool("-q", "-o", shard, "--shard", "%d/%d" % (index, count), "src"), 0)
                    together.update(tree_of(self.path(shard)))
                self.assertEqual(together, tree_of(self.path("whole")))


class CopySafetyTest(OutputTreeTestCase):
    def test_a_link_at_a_copied_files_place_is_refused_and_nothing_is_written(self):
        make_tree(self.dir, {"elsewhere/keep.txt": b"keep\n"})
        os.makedirs(self.path("out/lib"))
        os.symlink("../../elsewhere/keep.txt", self.path("out/lib/notes.txt"))
        result = self.run_tool("-o", "out", "src")
        self.assertStatus(result, 2)
        self.assertIn(b"refusing to write src/lib/notes.txt to out/lib/notes.txt: "
                      b"out/lib/notes.txt is a symbolic link\n", result.stderr)
        self.assertEqual(read_tree(self.path("elsewhere")), {"keep.txt": b"keep\n"})
        self.assertEqual(sorted(os.listdir(self.path("out/lib"))), ["notes.txt"])

    def test_a_report_inside_the_output_folder_is_refused_before_anything_is_written(self):
        result = self.run_tool("-o", "out", "--report", "out/CMakeLists.txt", "src")
        self.assertStatus(result, 2)
        self.assertIn(b"the report out/CMakeLists.txt lies inside the output folder out, "
                      b"where -o writes the folders' whole trees\n", result.stderr)
        self.assertFalse(os.path.exists(self.path("out")))
        os.makedirs(self.path("out"))
        self.assertStatus(self.run_tool("-o", "out", "--selected-only", "--report", "out/report.json", "src"), 0)
        self.assertIn("report.json", os.listdir(self.path("out")))

    def test_a_folder_at_a_links_place_is_refused(self):
        os.makedirs(self.path("out/util-link.h"))
        result = self.run_tool("-o", "out", "src")
        self.assertStatus(result, 2)
        self.assertIn(b"refusing to write src/util-link.h to out/util-link.h: out/util-link.h is a folder\n",
                      result.stderr)

    def test_a_hard_link_to_a_source_in_the_output_is_replaced_not_written_through(self):
        self.assertStatus(self.run_tool("-q", "-o", "out", "src"), 0)
        os.remove(self.path("out/lib/notes.txt"))
        os.link(self.path("src/lib/notes.txt"), self.path("out/lib/notes.txt"))
        make_tree(self.dir, {"src/lib/notes.txt": b"new notes\n"})  # written in place: the link shares it
        self.assertStatus(self.run_tool("-q", "-o", "out", "src"), 0)
        self.assertEqual(read_tree(self.path("out"))["lib/notes.txt"], b"new notes\n")
        self.assertEqual(os.stat(self.path("out/lib/notes.txt")).st_nlink, 1)
        self.assertEqual(os.stat(self.path("src/lib/notes.txt")).st_nlink, 1)

    def test_a_copy_cut_by_the_file_size_limit_leaves_no_part_and_the_earlier_output_whole(self):
        self.assertStatus(self.run_tool("-q", "-o", "out", "src"), 0)
        earlier = read_tree(self.path("out"))
        make_tree(self.dir, {"src/lib/data.bin": b"z" * 20000})

        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (8192, 8192))
        result = self.run_tool("-o", "out", "src", preexec_fn=limit)
        self.assertStatus(result, 3)
        self.assertIn(b"zorkrn-migrate: cannot write out/lib/data.bin: File too large\n", result.stderr)
        self.assertEqual(read_tree(self.path("out")), earlier)
        shutil.rmtree(self.path("out"))
        result = self.run_tool("-o", "out", "src", preexec_fn=limit)
        self.assertStatus(result, 3)
        self.assertNotIn("lib/data.bin", read_tree(self.path("out")))
        self.assertEqual([name for name in os.listdir(self.path("out/lib")) if ".zorkrn-" in name], [])


if __name__ == "__main__":
    unittest.main()
