"""Folders in a git work tree are walked without what git ignores there;
--no-ignore, named files and folders outside work trees are taken as before.
Each test makes its own repositories, with a HOME of its own so that the
user's git configuration stays out."""
import glob
import os
import re
import shutil
import subprocess
import unittest

from tool_test_support import TOOL, ToolTestCase, library_folders_of_tool, make_tree

TEXT = b"ZORBody x;\n"
CPP_EXTENSIONS = (".h", ".hh", ".hpp", ".hxx", ".h++", ".inl", ".ipp", ".tcc", ".inc",
                  ".c", ".cc", ".cpp", ".cxx", ".c++", ".ixx", ".cppm", ".ccm", ".cxxm", ".c++m")

IGNORES = {
    ".gitignore": b"build/\n*.gen.h\n/top-only.cpp\n",
    "src/.gitignore": b"generated/\n*.cpp\n!keep.cpp\n",
    "src/deep/.gitignore": b"!*.cpp\n",  # a deeper level takes back what a higher one left out
}
SOURCES = [
    "a.cpp", "a.orig.cpp", "build/b.cpp", "build/sub/c.h", "local.cpp", "top-only.cpp",
    "x.gen.h", "sub/top-only.cpp", "src/deep/re.cpp", "src/deep/x.cc", "src/drop.cpp",
    "src/generated/g.h", "src/keep.cpp", "src/local.cpp", "src/ok.h",
]
# In walk order.
TAKEN = ["a.cpp", "src/deep/re.cpp", "src/deep/x.cc", "src/keep.cpp", "src/ok.h", "sub/top-only.cpp"]


class GitWorkTreeCase(ToolTestCase):
    """A work tree with ignore rules at every level, and runs in it."""

    def setUp(self):
        super().setUp()
        home = self.path("home")
        os.makedirs(home)
        with open(os.path.join(home, "ignore"), "wb") as file:
            file.write(b"*.orig.cpp\n")
        with open(os.path.join(home, ".gitconfig"), "w") as file:
            file.write("[core]\n\texcludesFile = %s\n" % os.path.join(home, "ignore"))
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith("GIT_") and k != "XDG_CONFIG_HOME"}
        self.env.update(HOME=home, GIT_CONFIG_GLOBAL=os.path.join(home, ".gitconfig"),
                        GIT_CONFIG_NOSYSTEM="1")
        self.repo = self.path("repo")
        make_tree(self.repo, dict(IGNORES, **{name: TEXT for name in SOURCES}))
        self.git("init", "-q", ".")
        with open(os.path.join(self.repo, ".git", "info", "exclude"), "ab") as file:
            file.write(b"local.cpp\n")

    def git(self, *args, cwd=None):
        return subprocess.run(["git", *args], cwd=cwd or self.repo, env=self.env, check=True,
                              stdout=subprocess.PIPE).stdout

    def selected(self, *args, cwd=None, input=None, env=None):
        result = self.run_tool("--check", "-q", *args, cwd=cwd or self.repo, env=env or self.env,
                               input=input)
        self.assertIn(result.returncode, (0, 1), result.stderr)
        self.assertEqual(result.stderr, b"")
        return result.stdout.decode().splitlines()

    def add_inner_work_tree(self):
        make_tree(self.path("repo", "inner"), {".gitignore": b"*.cc\n", "a.h": TEXT, "b.cc": TEXT})
        self.git("init", "-q", ".", cwd=self.path("repo", "inner"))


class GitIgnoreTest(GitWorkTreeCase):
    def test_nested_gitignores_negations_exclude_and_global_excludes(self):
        self.assertEqual(self.selected("."), TAKEN)

    def test_the_same_files_as_git_leaves_untracked(self):
        untracked = self.git("ls-files", "--others", "--exclude-standard").decode().splitlines()
        expected = sorted(name for name in untracked
                          if name.endswith(CPP_EXTENSIONS) and "/." not in "/" + name)
        self.assertEqual(sorted(self.selected(".")), expected)

    def test_from_inside_and_from_outside_the_work_tree(self):
        self.assertEqual(self.selected(".", cwd=self.path("repo", "src")),
                         ["deep/re.cpp", "deep/x.cc", "keep.cpp", "ok.h"])
        self.assertEqual(self.selected("../src", cwd=self.path("repo", "sub")),
                         ["../src/deep/re.cpp", "../src/deep/x.cc", "../src/keep.cpp", "../src/ok.h"])
        self.assertEqual(self.selected("repo/src/deep", cwd=self.dir),
                         ["repo/src/deep/re.cpp", "repo/src/deep/x.cc"])

    def test_no_ignore_walks_everything(self):
        self.assertEqual(sorted(self.selected("--no-ignore", ".")), sorted(SOURCES))
        self.add_inner_work_tree()
        self.assertEqual(sorted(self.selected("--no-ignore", ".")),
                         sorted(SOURCES + ["inner/a.h", "inner/b.cc"]))

    def test_named_files_and_folders_are_always_taken(self):
        self.assertEqual(self.selected("build/b.cpp", "src/drop.cpp", "build"),
                         ["build/b.cpp", "src/drop.cpp", "build/sub/c.h"])
        self.assertEqual(self.selected("src/generated"), ["src/generated/g.h"])
        listed = b"top-only.cpp\nsrc/drop.cpp\na.cpp\n"
        self.assertEqual(self.selected("--files-from", "-", input=listed),
                         ["top-only.cpp", "src/drop.cpp", "a.cpp"])

    def test_a_folder_outside_any_work_tree_is_walked_whole(self):
        outside = self.path("outside")
        make_tree(outside, {".gitignore": b"*.cpp\nbuild/\n", "a.cpp": TEXT, "build/b.h": TEXT})
        status = subprocess.run(["git", "rev-parse", "--git-dir"], cwd=outside, env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        self.assertNotEqual(status, 0, "the test folder lies in a work tree")
        self.assertEqual(self.selected(".", cwd=outside), ["a.cpp", "build/b.h"])

    def test_outside_any_work_tree_a_work_tree_within_still_has_its_rules(self):
        # The walk starts where no .git is found above, and meets one below.
        outside = self.path("outside")
        make_tree(outside, {".gitignore": b"*.cpp\n", "a.cpp": TEXT,
                            "inner/.gitignore": b"*.cc\n", "inner/a.h": TEXT, "inner/b.cc": TEXT})
        self.git("init", "-q", ".", cwd=os.path.join(outside, "inner"))
        self.assertEqual(self.selected(".", cwd=outside), ["a.cpp", "inner/a.h"])
        self.assertEqual(self.selected(os.path.join(outside, "inner"), cwd=self.repo),
                         [os.path.join(outside, "inner", "a.h")])

    def test_outside_any_work_tree_git_variables_change_nothing(self):
        outside = self.path("outside")
        make_tree(outside, {".gitignore": b"*.cpp\n", "a.cpp": TEXT, "b.h": TEXT})
        for variable in ("GIT_DIR", "GIT_WORK_TREE"):
            with self.subTest(variable=variable):
                self.env[variable] = os.path.join(self.repo, ".git") if variable == "GIT_DIR" else self.repo
                self.assertEqual(self.selected(".", cwd=outside), ["a.cpp", "b.h"])
                del self.env[variable]

    def test_a_repository_that_cannot_be_read_is_reported_and_not_walked(self):
        with open(os.path.join(self.repo, ".git", "config"), "ab") as file:
            file.write(b"[core\n")
        result = self.run_tool("--check", "src", cwd=self.repo, env=self.env)
        self.assertStatus(result, 3)
        self.assertRegex(result.stderr, rb"^zorkrn-migrate: cannot read the git ignore rules of src: "
                                        rb".*config.* \(--no-ignore walks it without them\)\n")
        self.assertEqual(result.stdout, b"")
        self.assertIn("src/drop.cpp", self.selected("--no-ignore", "src"))

    def test_a_work_tree_inside_another_has_its_own_rules(self):
        self.add_inner_work_tree()
        with open(os.path.join(self.repo, ".gitignore"), "ab") as file:
            file.write(b"*.h\n")
        self.assertEqual(self.selected("inner"), ["inner/a.h"])
        outer = self.selected(".")
        self.assertNotIn("src/ok.h", outer)
        self.assertIn("inner/a.h", outer)
        self.assertNotIn("inner/b.cc", outer)



class GitModuleTest(GitWorkTreeCase):
    """libgit2 lives in the tool's git module, which a run loads only when it
    meets a work tree."""

    def outside_tree(self):
        outside = self.path("outside")
        make_tree(outside, {".gitignore": b"*.cpp\n", "a.cpp": TEXT, "b.h": TEXT})
        folder = outside
        while folder != "/":
            if os.path.lexists(os.path.join(folder, ".git")):
                self.skipTest("the test folder lies under %s, which holds a .git" % folder)
            folder = os.path.dirname(folder)
        return outside

    def mapped_files(self, *args, cwd):
        """The selection of a run and the files that the dynamic loader
        mapped into it, as its debugging output lists them."""
        log = self.path("loader")
        env = dict(self.env, LD_DEBUG="files", LD_DEBUG_OUTPUT=log)
        selected = self.selected(*args, cwd=cwd, env=env)
        text = ""
        for name in glob.glob(log + ".*"):
            with open(name) as file:
                text += file.read()
            os.remove(name)
        mapped = set(os.path.basename(name) for name in re.findall(r"file=(\S+) +\[", text))
        self.assertTrue(any(name.startswith("libZORKRNItfTextUtilities.so") for name in mapped), text)
        return selected, mapped

    def test_a_run_outside_any_work_tree_does_not_load_libgit2(self):
        selected, mapped = self.mapped_files(".", cwd=self.outside_tree())
        self.assertEqual(selected, ["a.cpp", "b.h"])
        self.assertEqual([name for name in mapped if "git" in name], [])

    def test_a_run_in_a_work_tree_loads_the_module_and_applies_the_rules(self):
        selected, mapped = self.mapped_files(".", cwd=self.repo)
        self.assertEqual(selected, TAKEN)
        self.assertIn("zorkrn-migrate-git.so", mapped)
        self.assertTrue(any(name.startswith("libgit2.so") for name in mapped), mapped)

    def copy_without_module(self):
        """The tool copied into a folder of its own, where no git module lies
        beside it, its libraries still found."""
        self.env["LD_LIBRARY_PATH"] = library_folders_of_tool()
        os.makedirs(self.path("copy", "bin"))
        copy = self.path("copy", "bin", "zorkrn-migrate")
        shutil.copy(TOOL, copy)
        return copy

    def test_without_its_module_the_tool_refuses_a_work_tree_but_walks_other_folders(self):
        copy = self.copy_without_module()
        run = lambda *args, cwd: subprocess.run([copy, "-p", self.params, "--check", *args], cwd=cwd,
                                                env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        result = run(".", cwd=self.repo)
        self.assertStatus(result, 3)
        self.assertRegex(result.stderr, rb"^zorkrn-migrate: cannot read the git ignore rules of \.: "
                                        rb"cannot load the git module: \S*/zorkrn-migrate-git\.so: "
                                        rb"cannot open shared object file: No such file or directory "
                                        rb"\(--no-ignore walks it without them\)\n")
        self.assertEqual(result.stdout, b"")
        result = run("-q", "--no-ignore", ".", cwd=self.repo)
        self.assertEqual(sorted(result.stdout.decode().splitlines()), sorted(SOURCES), result.stderr)
        result = run("-q", ".", cwd=self.outside_tree())
        self.assertEqual((result.stdout, result.stderr), (b"a.cpp\nb.h\n", b""))


if __name__ == "__main__":
    unittest.main()
