"""Any file name: the preview's diff applies with git apply (any name) and
patch -p1 (this patch reads every one of them), also for PATHs outside the current
folder; -i takes names up to NAME_MAX; messages show control bytes escaped."""
import os
import shutil
import subprocess
import unittest

from tool_test_support import ToolTestCase, make_tree, migrated, read_tree

ODD_NAMES = ["space name.cpp", "dir with space/x.cpp", "tab\there.cpp", "new\nline.cpp",
             'quote".cpp', "back\\slash.cpp", "\u00fcn\u00efc\u00f6de.cpp", "bell\x07.cpp",
             "esc\x1b[31m.cpp", "high\xff.cpp".encode("latin-1").decode("utf-8", "surrogateescape")]
TEXT = b"ZORBody a;\nint Alpha;\n"


def has(program):
    return shutil.which(program) is not None


class DiffNamesTest(ToolTestCase):
    def make_sources(self, root, names):
        make_tree(self.dir, {os.path.join(root, name): TEXT for name in names})

    def assertApplies(self, diff, tree, command):
        result = subprocess.run(command, cwd=tree, input=diff, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace") +
                         diff.decode(errors="replace"))

    def check_preview_applies(self, names, command):
        self.make_sources("src", names)
        result = self.run_tool("src")
        self.assertStatus(result, 0)
        shutil.copytree(self.path("src"), self.path("work/src"))
        self.assertApplies(result.stdout, self.path("work"), command)
        self.assertEqual(read_tree(self.path("work/src")),
                         {name: migrated(TEXT) for name in names})

    @unittest.skipUnless(has("git"), "needs git")
    def test_git_apply_takes_any_name(self):
        self.check_preview_applies(ODD_NAMES, ["git", "apply"])

    @unittest.skipUnless(has("patch"), "needs patch")
    def test_patch_takes_any_name_too(self):
        self.check_preview_applies(ODD_NAMES, ["patch", "-p1", "-s"])

    def test_headers_are_quoted_as_git_quotes_them(self):
        self.make_sources("src", ["tab\there.cpp", "plain.cpp", "a b.cpp"])
        result = self.run_tool("src")
        self.assertIn(b'--- "a/src/tab\\there.cpp"\n+++ "b/src/tab\\there.cpp"\n', result.stdout)
        self.assertIn(b"--- a/src/plain.cpp\n+++ b/src/plain.cpp\n", result.stdout)
        self.assertIn(b"--- a/src/a b.cpp\t\n+++ b/src/a b.cpp\t\n", result.stdout)

    @unittest.skipUnless(has("git") and has("patch"), "needs git and patch")
    def test_a_path_outside_the_current_folder_gives_a_diff_that_applies_in_it(self):
        self.make_sources("src", ["a.cpp", "sub/b.cpp"])
        os.makedirs(self.path("elsewhere"))
        for path in ("../src", self.path("src")):
            for command in (["git", "apply"], ["patch", "-p1", "-s"]):
                with self.subTest(path=path, command=command[0]):
                    result = self.run_tool(path, cwd=self.path("elsewhere"))
                    self.assertStatus(result, 0)
                    self.assertIn(b"--- a/sub/b.cpp\n", result.stdout)
                    copy = self.path("copy")
                    shutil.rmtree(copy, ignore_errors=True)
                    shutil.copytree(self.path("src"), copy)
                    self.assertApplies(result.stdout, copy, command)
                    self.assertEqual(read_tree(copy), {"a.cpp": migrated(TEXT), "sub/b.cpp": migrated(TEXT)})

    def test_a_path_through_dot_dot_into_the_current_folder_is_named_from_it(self):
        self.make_sources("src", ["a.cpp"])
        result = self.run_tool("../src/a.cpp", cwd=self.path("src"))
        self.assertIn(b"--- a/a.cpp\n", result.stdout)
        result = self.run_tool(self.path("src"), cwd=self.dir)
        self.assertIn(b"--- a/src/a.cpp\n", result.stdout)


class LongNamesTest(ToolTestCase):
    def test_in_place_takes_names_up_to_name_max(self):
        names = ["n" * 240 + ".cpp", "m" * 251 + ".cpp", "\u00e9" * 120 + ".cpp"]  # 244, 255, 244 bytes
        for name in names:
            self.assertLessEqual(len(name.encode()), 255)
        make_tree(self.dir, {"src/" + name: TEXT for name in names})
        for mode in (["-i", "src"], ["-o", "out", "src"]):
            with self.subTest(mode=mode[0]):
                result = self.run_tool(*mode)
                self.assertStatus(result, 0)
                tree = read_tree(self.path(mode[-1] if mode[0] == "-i" else "out"))
                self.assertEqual(tree, {name: migrated(TEXT) for name in names})


class EscapedMessagesTest(ToolTestCase):
    def test_control_bytes_in_names_are_escaped(self):
        name = "e\x1b]0;title\x07\rx\ny\\.cpp"
        shown = b"e\\x1b]0;title\\x07\\rx\\ny\\\\.cpp"
        make_tree(self.dir, {"src/" + name: TEXT})
        os.symlink("whatever", self.path("src/link\x1b[2J.cpp"))
        result = self.run_tool("-v", "--check", "src", "src/link\x1b[2J.cpp", "src/gone\x08.cpp")
        self.assertStatus(result, 3)
        self.assertIn(b"zorkrn-migrate: would change src/" + shown + b"\n", result.stderr)
        self.assertIn(b"zorkrn-migrate: src/link\\x1b[2J.cpp is a symbolic link; not followed\n", result.stderr)
        self.assertIn(b"zorkrn-migrate: cannot read src/gone\\x08.cpp: No such file or directory\n",
                      result.stderr)
        self.assertNotIn(b"\x1b", result.stderr)
        self.assertNotIn(b"\x07", result.stderr)
        self.assertNotIn(b"\r", result.stderr)

    def test_control_bytes_in_parameter_file_names_are_escaped(self):
        params = self.path("odd\x1b[31m.par")
        with open(params, "wb") as file:
            file.write(b"[interfaced]\nZORBody Public\nZORBody Public\n[letter_no_subst]\nZORNope\n")
        make_tree(self.dir, {"a.cpp": TEXT})
        result = self.run_tool("-p", params, "--check", "a.cpp", params=False)
        shown = self.path("odd\\x1b[31m.par").encode()
        self.assertIn(b"Parameter file " + shown + b": the letter ZORBody is found twice\n", result.stderr)
        # Reported after every file was read, under the names of them all.
        self.assertIn(b"Parameter file " + shown + b": the letter ZORNope is not known\n", result.stderr)
        self.assertNotIn(b"\x1b", result.stderr)

    def test_c1_control_bytes_are_escaped_and_utf8_characters_kept(self):
        # Name, then as the message shows it.
        cases = [(b"c1\x9b31m.cpp", b"c1\\x9b31m.cpp"),           # CSI as a byte of its own
                 (b"c1\xc2\x9b31m.cpp", b"c1\\xc2\\x9b31m.cpp"),  # CSI as a UTF-8 character
                 (b"\xc3\xa9t\xc3\xa9\xe2\x80\x94.cpp", b"\xc3\xa9t\xc3\xa9\xe2\x80\x94.cpp"),
                 (b"cut\xe2\x80.cpp", b"cut\xe2\\x80.cpp"),
                 (b"latin\xe9\x85.cpp", b"latin\xe9\\x85.cpp")]
        for name, shown in cases:
            with self.subTest(name=name):
                result = self.run_tool("--check", b"src/" + name)
                self.assertStatus(result, 3)
                self.assertIn(b"zorkrn-migrate: cannot read src/" + shown + b": No such file or directory\n",
                              result.stderr)

    def test_control_bytes_in_arguments_are_escaped(self):
        result = self.run_tool("--shard", "1/\x1b[31m2", "src")
        self.assertStatus(result, 2)
        self.assertIn(b"not '1/\\x1b[31m2'", result.stderr)
        self.assertNotIn(b"\x1b", result.stderr)


if __name__ == "__main__":
    unittest.main()
