"""The commit hooks: the pre-commit hook of .pre-commit-hooks.yaml, run by
pre-commit itself, the README's pre-commit configuration as written, and the
plain git hook scripts/pre-commit-hook.sh. All fail a commit while a staged
C or C++ file is left to migrate or holds an error of the tool's checks."""
import os
import re
import shutil
import subprocess
import unittest

from tool_test_support import PARAMS, SOURCE_DIR, TOOL, ToolTestCase, make_tree

UNMIGRATED = b"ZORBody* body;\n"
MIGRATED = b"ZORIKRNBody* body;\n"
# Migrated, but 'new Alpha' keeps its old name: a new-subst-key error.
BROKEN = MIGRATED + b"auto* a = new Alpha;\n"
NEW_SUBST_KEY_ERROR = re.compile(rb"src/a\.cpp:2:15: error: 'new Alpha' keeps its old name: .* \[new-subst-key\]\n")


class HookTestCase(ToolTestCase):
    """A fresh git repository with the fixture tables at migration.par, and
    the built tool first on PATH under its installed name."""

    def setUp(self):
        super().setUp()
        bin_dir = self.path("bin")
        os.makedirs(bin_dir)
        os.symlink(os.path.abspath(TOOL), os.path.join(bin_dir, "zorkrn-migrate"))
        self.env = dict(os.environ,
                        PATH=bin_dir + os.pathsep + os.environ["PATH"],
                        GIT_CONFIG_GLOBAL=os.devnull, GIT_CONFIG_NOSYSTEM="1",
                        GIT_AUTHOR_NAME="Test", GIT_AUTHOR_EMAIL="test@localhost",
                        GIT_COMMITTER_NAME="Test", GIT_COMMITTER_EMAIL="test@localhost",
                        PRE_COMMIT_HOME=self.path("pre-commit-home"))
        self.repo = self.path("repo")
        make_tree(self.repo, {"migration.par": PARAMS})
        self.git("init", "-q", cwd=self.repo)

    def git(self, *args, cwd=None):
        return subprocess.run(["git"] + list(args), cwd=cwd or self.repo, env=self.env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True,
                              timeout=60)

    def stage(self, files):
        make_tree(self.repo, files)
        self.git("add", *files)

    def run_in_repo(self, *command):
        return subprocess.run(list(command), cwd=self.repo, env=self.env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)


class PlainGitHookTest(HookTestCase):
    def setUp(self):
        super().setUp()
        hook = os.path.join(self.repo, ".git", "hooks", "pre-commit")
        shutil.copy(os.path.join(SOURCE_DIR, "scripts", "pre-commit-hook.sh"), hook)
        os.chmod(hook, 0o755)

    def commit(self):
        return self.run_in_repo("git", "commit", "-q", "-m", "change")

    def test_a_staged_file_left_to_migrate_fails_the_commit(self):
        self.stage({"src/a.cpp": UNMIGRATED, "src/b.h": MIGRATED, "notes.txt": UNMIGRATED,
                    ".ci/c.cc": UNMIGRATED})
        result = self.commit()
        self.assertStatus(result, 1)
        self.assertIn(b"staged files left to migrate:\n.ci/c.cc\nsrc/a.cpp\n", result.stderr)
        self.assertNotIn(b"src/b.h", result.stderr)
        self.assertNotIn(b"notes.txt", result.stderr)
        self.assertNotEqual(self.run_in_repo("git", "rev-parse", "-q", "--verify", "HEAD")
                            .returncode, 0, "nothing was committed")

    def test_a_commit_without_c_or_cpp_files_passes(self):
        self.stage({"notes.txt": UNMIGRATED})
        self.assertStatus(self.commit(), 0)
        self.git("rm", "-q", "notes.txt")
        self.assertStatus(self.commit(), 0)

    def test_the_staged_text_counts_not_the_working_copy(self):
        self.stage({"src/a.cpp": MIGRATED})
        make_tree(self.repo, {"src/a.cpp": UNMIGRATED})
        self.assertStatus(self.commit(), 0)

        self.stage({"src/b.cpp": UNMIGRATED})
        make_tree(self.repo, {"src/b.cpp": MIGRATED})
        result = self.commit()
        self.assertStatus(result, 1)
        self.assertIn(b"src/b.cpp", result.stderr)

    def test_the_parameter_file_is_taken_from_git_config(self):
        make_tree(self.repo, {"tables/other.par": b"[subst]\nGamma Delta\n"})
        self.git("config", "zorkrn-migrate.params", "tables/other.par")
        self.stage({"src/a.cpp": UNMIGRATED})
        self.assertStatus(self.commit(), 0)
        self.stage({"src/b.cpp": b"int Gamma;\n"})
        self.assertStatus(self.commit(), 1)

    def test_an_error_fails_the_commit_and_the_command_it_prints_mends_it(self):
        self.stage({"src/a.cpp": BROKEN, "src/b.cpp": UNMIGRATED})
        result = self.commit()
        self.assertStatus(result, 1)
        self.assertRegex(result.stderr, NEW_SUBST_KEY_ERROR)
        self.assertIn(b"zorkrn-migrate: exit status 5: 1 error (1 new-subst-key; a run with -i "
                      b"--fix=new-subst-key mends them)\n", result.stderr)
        self.assertIn(b"staged files left to migrate:\nsrc/b.cpp\n", result.stderr)
        self.assertIn(b"the errors above will most likely break the build", result.stderr)
        command = re.search(rb"\n  (git diff --cached .*\|)\n    (zorkrn-migrate .*)\n", result.stderr)
        self.assertIsNotNone(command, result.stderr)
        mended = self.run_in_repo("bash", "-c", (command.group(1) + command.group(2)).decode())
        self.assertStatus(mended, 0)
        self.assertIn(b"changed src/a.cpp", mended.stderr)
        with open(os.path.join(self.repo, "src", "a.cpp"), "rb") as file:
            self.assertEqual(file.read(), MIGRATED + b"auto* a = new Omega;\n")
        self.git("add", "src")
        self.assertStatus(self.commit(), 0)

    def test_more_options_come_from_git_config_as_plain_words(self):
        self.stage({"src/a.cpp": BROKEN})
        self.assertStatus(self.commit(), 1)
        self.git("config", "--add", "zorkrn-migrate.args", "--no-warn=new-subst-key")
        self.assertStatus(self.commit(), 0)
        # Two options in one value, and one per value, in order: the last wins.
        self.stage({"src/b.cpp": BROKEN})
        self.git("config", "--add", "zorkrn-migrate.args", "--warn=new-subst-key  --strict")
        result = self.commit()
        self.assertStatus(result, 1)
        self.assertIn(b"[new-subst-key]", result.stderr)
        # A value is never run: its words reach the tool as they are.
        self.git("config", "--unset-all", "zorkrn-migrate.args")
        self.git("config", "--add", "zorkrn-migrate.args", "$(touch pwned) *")
        result = self.commit()
        self.assertStatus(result, 1)
        self.assertFalse(os.path.exists(os.path.join(self.repo, "pwned")))
        self.assertIn(b"$(touch", result.stderr)

    def test_a_missing_parameter_file_fails_with_the_tool_message(self):
        self.git("config", "zorkrn-migrate.params", "absent.par")
        self.stage({"src/a.cpp": MIGRATED})
        result = self.commit()
        self.assertStatus(result, 1)
        self.assertIn(b"absent.par", result.stderr)

    def test_an_odd_name_is_listed_quoted_on_one_line(self):
        self.stage({"src/line\nbreak.cpp": UNMIGRATED, "src/tab\there.h": UNMIGRATED})
        result = self.commit()
        self.assertStatus(result, 1)
        self.assertIn(b'staged files left to migrate:\n"src/line\\nbreak.cpp"\n"src/tab\\there.h"\n',
                      result.stderr)


class PreCommitFrameworkHookTest(HookTestCase):
    """pre-commit runs the hook as declared in the repository's
    .pre-commit-hooks.yaml, taken from a copy of it in a hook repository."""

    def setUp(self):
        super().setUp()
        self.hook_repo = self.path("hook-repo")
        os.makedirs(self.hook_repo)
        shutil.copy(os.path.join(SOURCE_DIR, ".pre-commit-hooks.yaml"), self.hook_repo)
        self.git("init", "-q", cwd=self.hook_repo)
        self.git("add", ".pre-commit-hooks.yaml", cwd=self.hook_repo)
        self.git("commit", "-q", "-m", "hooks", cwd=self.hook_repo)

    def try_hook(self):
        return self.run_in_repo("pre-commit", "try-repo", self.hook_repo, "zorkrn-migrate")

    def test_the_hook_passes_migrated_and_fails_unmigrated_staged_files(self):
        self.stage({"src/a.cpp": MIGRATED, "src/b.h": MIGRATED, "notes.txt": UNMIGRATED})
        result = self.try_hook()
        self.assertStatus(result, 0)
        self.assertIn(b"Passed", result.stdout)

        self.stage({"src/c.cc": UNMIGRATED})
        result = self.try_hook()
        self.assertStatus(result, 1)
        self.assertIn(b"src/c.cc", result.stdout)
        self.assertNotIn(b"src/a.cpp", result.stdout)

    def test_the_hook_fails_on_an_error_and_names_its_fix(self):
        self.stage({"src/a.cpp": BROKEN})
        result = self.try_hook()
        self.assertStatus(result, 1)
        self.assertRegex(result.stdout, NEW_SUBST_KEY_ERROR)
        self.assertIn(b"a run with -i --fix=new-subst-key mends them", result.stdout)


class ReadmePreCommitConfigTest(HookTestCase):
    """The .pre-commit-config.yaml of the README, taken as it is written."""

    def setUp(self):
        super().setUp()
        with open(os.path.join(SOURCE_DIR, "README.md")) as file:
            readme = file.read()
        snippet = re.search(r"(?m)^### Commit hooks$.*?```yaml\n(.*?)```", readme, re.S)
        self.assertIsNotNone(snippet, "the README has no pre-commit configuration")
        self.stage({".pre-commit-config.yaml": snippet.group(1).encode()})

    def test_the_readme_configuration_passes_and_fails_as_it_says(self):
        self.stage({"src/a.cpp": MIGRATED, "notes.txt": UNMIGRATED})
        passed = self.run_in_repo("pre-commit", "run")
        self.assertStatus(passed, 0)
        self.assertIn(b"Passed", passed.stdout)
        for files, shown in (({"src/b.cpp": UNMIGRATED}, rb"src/b\.cpp\n"), ({"src/a.cpp": BROKEN},
                                                                             NEW_SUBST_KEY_ERROR.pattern)):
            with self.subTest(files=files):
                self.stage(files)
                failed = self.run_in_repo("pre-commit", "run")
                self.assertStatus(failed, 1)
                self.assertRegex(failed.stdout, shown)
                self.git("reset", "-q", "--", *files)
                os.unlink(os.path.join(self.repo, *sorted(files)[0].split("/")))


if __name__ == "__main__":
    unittest.main()
