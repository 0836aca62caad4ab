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

from tool_test_support import TOOL, ToolTestCase, library_folders_of_tool, make_tree, without_leak_check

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
        self.make_work_tree(self.repo)

    def make_work_tree(self, root):
        """The tree of the module's tables in root, made a work tree whose
        .git/info/exclude leaves out local.cpp."""
        make_tree(root, dict(IGNORES, **{name: TEXT for name in SOURCES}))
        self.git("init", "-q", ".", cwd=root)
        with open(os.path.join(root, ".git", "info", "exclude"), "ab") as file:
            file.write(b"local.cpp\n")

    def git(self, *args, cwd=None, env=None):
        return subprocess.run(["git", *args], cwd=cwd or self.repo, env=env or self.env, check=True,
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

    def test_outside_any_work_tree_git_work_tree_alone_changes_nothing(self):
        # git finds no repository from there either; GIT_DIR would make the
        # current folder the top of a work tree (GitAsGitSeesItTest).
        outside = self.path("outside")
        make_tree(outside, {".gitignore": b"*.cpp\n", "a.cpp": TEXT, "b.h": TEXT})
        self.env["GIT_WORK_TREE"] = self.repo
        self.assertEqual(self.selected(".", cwd=outside), ["a.cpp", "b.h"])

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


def is_cpp_source(relative):
    return relative.endswith(CPP_EXTENSIONS) and "/." not in "/" + relative


class GitAsGitSeesItTest(GitWorkTreeCase):
    """Walks checked against git itself: the tool takes every file that git
    tracks, and the untracked ones that git does not ignore, in the work tree
    that git would take."""

    def track(self, *names, cwd=None, env=None):
        self.git("add", "-f", "--", *names, cwd=cwd, env=env)

    def commit(self, cwd):
        self.git("-c", "user.name=t", "-c", "user.email=t@example.org", "commit", "-q", "-m", "tree", cwd=cwd)

    def git_takes(self, cwd, env):
        """The real paths of the files that git, run in cwd with env, tracks
        or leaves untracked without ignoring them; in a nested repository or
        a submodule, those that git takes there."""
        top = self.git("rev-parse", "--show-toplevel", cwd=cwd, env=env).decode().rstrip("\n")
        listed = self.git("ls-files", "-z", "--cached", "--others", "--exclude-standard", "--full-name",
                          cwd=cwd, env=env).decode().split("\0")
        taken = set()
        for name in filter(None, listed):
            path = os.path.realpath(os.path.join(top, name))
            if os.path.lexists(os.path.join(path, ".git")):
                taken |= self.git_takes(path, self.env)
            elif os.path.isfile(path):
                taken.add(path)
        return taken

    def assertTakesAsGit(self, cwd, folder, env, taken, left, git=None):
        """A walk of folder from cwd with env takes the C++ sources below it
        that git takes (run in cwd with env, or as git gives them); the case
        holds the files taken and left (relative to cwd), by git's own word."""
        real = lambda name: os.path.realpath(os.path.join(cwd, name))
        root = real(folder)
        expected = sorted(path for path in self.git_takes(*(git or (cwd, env)))
                          if path.startswith(root + os.sep) and is_cpp_source(os.path.relpath(path, root)))
        for name in taken:
            self.assertIn(real(name), expected, "git leaves it out")
        for name in left:
            self.assertNotIn(real(name), expected, "git takes it")
        self.assertEqual(sorted(real(name) for name in self.selected(folder, cwd=cwd, env=env)), expected)

    def test_a_tracked_file_is_taken_whatever_the_patterns_say(self):
        with open(os.path.join(self.repo, ".gitignore"), "ab") as file:
            file.write(b"!build/back.cpp\n")  # cannot take back a file in an ignored folder
        make_tree(self.repo, {"build/back.cpp": TEXT})
        self.track("src/drop.cpp", "x.gen.h", "build/b.cpp", "local.cpp", "a.orig.cpp")
        rows = [
            # cwd, folder, taken, left
            (self.repo, ".", ["src/drop.cpp", "x.gen.h", "build/b.cpp", "local.cpp", "a.orig.cpp"],
             ["build/sub/c.h", "build/back.cpp", "top-only.cpp", "src/generated/g.h"]),
            (self.path("repo", "src"), ".", ["drop.cpp"], ["local.cpp", "generated/g.h"]),
            (self.dir, "repo/src", ["repo/src/drop.cpp"], ["repo/src/local.cpp"]),
        ]
        for cwd, folder, taken, left in rows:
            with self.subTest(cwd=cwd, folder=folder):
                self.assertTakesAsGit(cwd, folder, self.env, taken, left, git=(self.repo, self.env))

    def test_worktrees_submodules_and_nested_repositories_read_their_own_index(self):
        self.git("add", "-A")
        self.track("build/b.cpp")
        self.commit(self.repo)
        self.git("worktree", "add", "-q", self.path("linked"))
        linked = self.path("linked")
        make_tree(linked, {"x.gen.h": TEXT, "src/drop.cpp": TEXT})
        self.track("x.gen.h", cwd=linked)  # in the linked work tree's index only
        make_tree(self.path("lib"), {".gitignore": b"*.cc\n", "x.cc": TEXT, "z.h": TEXT})
        self.git("init", "-q", ".", cwd=self.path("lib"))
        self.git("add", "-A", cwd=self.path("lib"))
        self.track("x.cc", cwd=self.path("lib"))
        self.commit(self.path("lib"))
        self.git("-c", "protocol.file.allow=always", "submodule", "add", "-q", self.path("lib"), "mod")
        make_tree(self.path("repo", "mod"), {"y.cc": TEXT})
        self.add_inner_work_tree()
        make_tree(self.path("repo", "inner"), {"c.cc": TEXT})
        self.track("b.cc", cwd=self.path("repo", "inner"))
        # What git gives a hook of the linked work tree.
        linked_git_dir = self.path("repo", ".git", "worktrees", "linked")
        hook = dict(self.env, GIT_DIR=linked_git_dir, GIT_INDEX_FILE=os.path.join(linked_git_dir, "index"))
        rows = [
            # cwd, folder, variables, taken, left
            (linked, ".", self.env, ["build/b.cpp", "x.gen.h"], ["src/drop.cpp", "build/sub/c.h"]),
            (linked, ".", hook, ["build/b.cpp", "x.gen.h"], ["src/drop.cpp", "build/sub/c.h"]),
            (self.repo, ".", self.env, ["build/b.cpp", "mod/x.cc", "mod/z.h", "inner/b.cc"],
             ["x.gen.h", "mod/y.cc", "inner/c.cc"]),
            (self.repo, "mod", self.env, ["mod/x.cc"], ["mod/y.cc"]),
            (self.path("repo", "mod"), ".", self.env, ["x.cc"], ["y.cc"]),
            (self.repo, "inner", self.env, ["inner/b.cc"], ["inner/c.cc"]),
        ]
        for cwd, folder, env, taken, left in rows:
            with self.subTest(cwd=cwd, folder=folder, hook=env is hook):
                self.assertTakesAsGit(cwd, folder, env, taken, left)

    def test_git_dir_and_git_work_tree_name_the_repository_as_git_takes_them(self):
        wt, store, bare, configured = (self.path(name) for name in ("wt", "store", "bare.git", "configured"))
        make_tree(wt, dict(IGNORES, **{name: TEXT for name in SOURCES + ["src/y.gen.h"]}))
        self.git("init", "-q", store, cwd=self.dir)
        with open(os.path.join(store, ".git", "info", "exclude"), "ab") as file:
            file.write(b"local.cpp\n")
        self.git("init", "-q", "--bare", bare, cwd=self.dir)
        self.git("init", "-q", configured, cwd=self.dir)
        self.git("config", "core.worktree", wt, cwd=configured)
        named = lambda **variables: dict(self.env, **variables)
        self.track("src/drop.cpp", "build/b.cpp", cwd=wt, env=named(GIT_DIR=store + "/.git"))
        self.track("x.gen.h", cwd=wt, env=named(GIT_DIR=bare, GIT_WORK_TREE=wt))
        self.track("src/local.cpp", cwd=wt, env=named(GIT_DIR=configured + "/.git"))
        make_tree(os.path.join(wt, "inner"), {".gitignore": b"*.cc\n", "b.cc": TEXT, "c.cc": TEXT})
        self.git("init", "-q", ".", cwd=os.path.join(wt, "inner"))
        self.track("b.cc", cwd=os.path.join(wt, "inner"))
        self.track("src/drop.cpp")
        src = os.path.join(wt, "src")
        rows = [
            # what, cwd, folder, variables, taken, left
            ("GIT_DIR alone: the current folder is the top", wt, ".", dict(GIT_DIR=store + "/.git"),
             ["src/drop.cpp", "build/b.cpp"], ["x.gen.h", "local.cpp", "src/local.cpp", "inner/c.cc"]),
            ("GIT_DIR alone in a subfolder, relative", src, ".", dict(GIT_DIR="../../store/.git"),
             ["y.gen.h"], ["drop.cpp", "local.cpp"]),
            ("GIT_DIR and GIT_WORK_TREE", src, ".", dict(GIT_DIR="../../store/.git", GIT_WORK_TREE=".."),
             ["drop.cpp"], ["y.gen.h", "local.cpp"]),
            ("GIT_WORK_TREE alone: the repository found from the current folder", store, "../wt",
             dict(GIT_WORK_TREE="../wt"), ["../wt/src/drop.cpp"], ["../wt/x.gen.h"]),
            ("a bare repository and GIT_WORK_TREE", self.dir, "wt", dict(GIT_DIR="bare.git", GIT_WORK_TREE="wt"),
             ["wt/x.gen.h", "wt/local.cpp"], ["wt/src/drop.cpp"]),
            # libgit2 1.5 loses 16 bytes when it opens a repository with
            # core.worktree.
            ("GIT_DIR with core.worktree", src, ".",
             dict(GIT_DIR=configured + "/.git", ASAN_OPTIONS=without_leak_check()["ASAN_OPTIONS"]),
             ["local.cpp"], ["drop.cpp", "y.gen.h"]),
            ("a repository nested in the named work tree", wt, "inner", dict(GIT_DIR=store + "/.git"),
             ["inner/b.cc"], ["inner/c.cc"]),
        ]
        for what, cwd, folder, variables, taken, left in rows:
            with self.subTest(what):
                self.assertTakesAsGit(cwd, folder, named(**variables), taken, left)
        self.git("add", "-f", "src/local.cpp", env=named(GIT_INDEX_FILE="../other-index"))
        with self.subTest("GIT_INDEX_FILE alone, relative: taken from the top"):
            self.assertTakesAsGit(os.path.join(self.repo, "src"), ".", named(GIT_INDEX_FILE="../other-index"),
                                  ["local.cpp"], ["drop.cpp"])
        with self.subTest("outside the named work tree, a folder's own repository"):
            self.assertTakesAsGit(wt, "../repo", named(GIT_DIR=store + "/.git"), ["../repo/src/drop.cpp"],
                                  ["../repo/x.gen.h"], git=(self.repo, self.env))

    def test_what_git_refuses_to_read_is_reported_and_left_out(self):
        os.makedirs(self.path("no-repository"))
        gitdir = lambda target: b"gitdir: " + target.encode() + b"\n"
        dot_git_files = {"missing": gitdir(self.path("nowhere")), "no-repository": gitdir(self.path("no-repository")),
                         "empty": b""}
        for name, content in dot_git_files.items():
            make_tree(self.path(name), {".git": content, "a.cpp": TEXT})
            make_tree(self.path("repo", "in-" + name), {".git": content, "a.cpp": TEXT})
        dot_git = lambda name: re.escape(self.path(name, ".git")).encode()
        named = re.escape(self.path("nowhere")).encode()
        rows = [
            # what, cwd, variables, reason
            (".git names a missing folder", self.path("missing"), {},
             b"the `.git` file at '%s' names '%s', which is not a git repository" % (dot_git("missing"), named)),
            (".git names a folder that holds no repository", self.path("no-repository"), {},
             b"the `.git` file at '%s' names '%s', which is not a git repository"
             % (dot_git("no-repository"), re.escape(self.path("no-repository")).encode())),
            ("an empty .git file", self.path("empty"), {}, b"the `.git` file at '%s' is malformed" % dot_git("empty")),
            ("GIT_DIR names a missing folder", self.repo, dict(GIT_DIR=self.path("nowhere")),
             b"GIT_DIR=%s: failed to resolve path '%s': No such file or directory" % (named, named)),
            ("GIT_DIR names a folder that holds no repository", self.repo, dict(GIT_DIR="../no-repository"),
             b"GIT_DIR=\\.\\./no-repository: could not find repository .*"),
            ("GIT_DIR is empty", self.repo, dict(GIT_DIR=""), b"GIT_DIR is empty"),
            ("GIT_WORK_TREE names a missing folder", self.repo,
             dict(GIT_DIR=".git", GIT_WORK_TREE=self.path("nowhere")),
             b"GIT_WORK_TREE=%s: No such file or directory" % named),
        ]
        for what, cwd, variables, reason in rows:
            with self.subTest(what):
                env = dict(self.env, **variables)
                refused = subprocess.run(["git", "ls-files", "--others"], cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL).returncode
                self.assertNotEqual(refused, 0, "git reads it")
                result = self.run_tool("--check", "-q", ".", cwd=cwd, env=env)
                self.assertStatus(result, 3)
                self.assertRegex(result.stderr, b"^zorkrn-migrate: cannot read the git ignore rules of \\.: " +
                                 reason + b" \\(--no-ignore walks it without them\\)\n$")
                self.assertEqual(result.stdout, b"")
        with self.subTest("the same .git files in a work tree leave their folders out"):
            result = self.run_tool("--check", "-q", ".", cwd=self.repo, env=self.env)
            self.assertStatus(result, 3)
            self.assertEqual(result.stdout.decode().splitlines(), TAKEN)
            self.assertEqual(sorted(re.findall(rb"cannot read the git ignore rules of (\S+): ", result.stderr)),
                             [b"in-empty", b"in-missing", b"in-no-repository"])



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
