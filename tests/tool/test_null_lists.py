"""-0: --files-from lists whose names end with NUL, as git ls-files -z and
find -print0 write them, so that any byte but NUL and / may be in a name."""
import os
import subprocess
import unittest

from tool_test_support import ToolTestCase, migrated

# Names that a newline-separated list cannot carry, or that git quotes.
NAMES = [b"\xc3\xa9t\xc3\xa9.cpp", b"line\nbreak.cpp", b"raw\xff\xfe.h", b"tab\there.cc",
         b" lead and trail .cpp", b"d\xc3\xbcr/inner\n.hpp", b"plain.cpp"]
TEXT = b"ZORBody x;\n"


class NullListTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        self.tree = os.fsencode(self.path("tree"))
        for name in NAMES:
            path = os.path.join(self.tree, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as file:
                file.write(TEXT)
        with open(os.path.join(self.tree, b"notes\n.txt"), "wb") as file:
            file.write(TEXT)  # listed, but not of a C++ extension

    def contents(self, root, names):
        result = {}
        for name in names:
            with open(os.path.join(root, name), "rb") as file:
                result[name] = file.read()
        return result

    def git_ls_files(self, *args):
        """git ls-files ARGS in the tree, once it is a repository that tracks all."""
        env = dict(os.environ, HOME=self.dir, GIT_CONFIG_GLOBAL=os.devnull, GIT_CONFIG_NOSYSTEM="1")
        if not os.path.isdir(os.path.join(self.tree, b".git")):
            subprocess.run(["git", "init", "-q", "."], cwd=self.tree, check=True, env=env)
            subprocess.run(["git", "add", "."], cwd=self.tree, check=True, env=env)
        return subprocess.run(["git", "ls-files"] + list(args), cwd=self.tree, check=True, env=env,
                              stdout=subprocess.PIPE).stdout

    def test_in_place_from_git_ls_files_z(self):
        listed = self.git_ls_files("-z")
        self.assertIn(b"line\nbreak.cpp\0", listed)
        result = self.run_tool("-i", "-0", "--files-from", "-", input=listed, cwd=self.tree)
        self.assertStatus(result, 0)
        self.assertIn(b"%d files scanned, %d changed" % (len(NAMES), len(NAMES)), result.stderr)
        self.assertEqual(self.contents(self.tree, NAMES), {name: migrated(TEXT) for name in NAMES})
        self.assertEqual(self.contents(self.tree, [b"notes\n.txt"]), {b"notes\n.txt": TEXT})

    def test_output_dir_from_find_print0_in_a_file(self):
        listed = subprocess.run(["find", "tree", "-type", "f", "-print0"], cwd=self.dir, check=True,
                                stdout=subprocess.PIPE).stdout
        with open(self.path("list"), "wb") as file:
            file.write(listed)
        result = self.run_tool("-o", "out", "--null", "--files-from", "list")
        self.assertStatus(result, 0)
        out = os.fsencode(self.path("out", "tree"))
        self.assertEqual(self.contents(out, NAMES), {name: migrated(TEXT) for name in NAMES})
        self.assertFalse(os.path.exists(os.path.join(out, b"notes\n.txt")))

    def test_without_0_a_name_with_a_newline_is_two_names(self):
        result = self.run_tool("--check", "--files-from", "-", input=b"tree/line\nbreak.cpp\n")
        self.assertStatus(result, 3)
        self.assertIn(b"cannot read tree/line: No such file or directory", result.stderr)

    def test_a_list_with_a_nul_byte_needs_0(self):
        listed = self.git_ls_files("-z")
        with open(self.path("list"), "wb") as file:
            file.write(listed)
        list_path = self.path("list")
        for cwd, source, input, shown in ((self.tree, "-", listed, b"standard input"),
                                          (self.tree, list_path, None, list_path.encode()),
                                          (self.dir, "-", b"tree/plain.cpp\ntree/raw\0.h\n", b"standard input")):
            with self.subTest(source=source, input=input):
                before = self.contents(self.tree, NAMES)
                result = self.run_tool("-i", "--files-from", source, input=input, cwd=cwd)
                self.assertStatus(result, 3)
                self.assertIn(b"zorkrn-migrate: the list %s holds a NUL byte: for names that end with NUL "
                              b"(git ls-files -z, find -print0) give -0\n" % shown, result.stderr)
                self.assertEqual(self.contents(self.tree, NAMES), before)
                self.assertEqual(before, {name: TEXT for name in NAMES})

    def test_check_lists_names_quoted_as_git_does_or_ended_by_nul_with_z(self):
        sources = ["*.cpp", "*.h", "*.cc", "*.hpp"]
        for option, listing in (([], self.git_ls_files("--", *sources)),
                                (["-z"], self.git_ls_files("-z", "--", *sources)),
                                (["--print0"], self.git_ls_files("-z", "--", *sources))):
            with self.subTest(option=option):
                result = self.run_tool("--check", "-0", "--files-from", "-", *option,
                                       input=self.git_ls_files("-z"), cwd=self.tree)
                self.assertStatus(result, 1)
                self.assertEqual(result.stdout, listing)
        self.assertIn(b'"line\\nbreak.cpp"\n', self.git_ls_files())

    def test_z_needs_check(self):
        result = self.run_tool("-z", "tree")
        self.assertStatus(result, 2)
        self.assertIn(b"--print0 requires --check", result.stderr)

    def test_0_needs_files_from(self):
        result = self.run_tool("-0", "tree")
        self.assertStatus(result, 2)
        self.assertIn(b"--null requires --files-from", result.stderr)


if __name__ == "__main__":
    unittest.main()
