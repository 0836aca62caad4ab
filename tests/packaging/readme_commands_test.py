"""Runs the shell commands of the README as a reader would: each ```sh block,
line by line in one shell, from a folder laid out as the top of a checkout
(the examples, the scripts, and build/dev/bin holding the tool that was
built). A command must end with the exit status its comment names ("exit
status N"), else 0. A block marked <!-- readme-test: skip: REASON --> (root,
the network, a whole build, a terminal) is left out, and its reason printed.

Usage: readme_commands_test.py SOURCE_DIR TOOL_DIR WORK_DIR"""
import os
import re
import shutil
import subprocess
import sys
import unittest

SOURCE_DIR, TOOL_DIR, WORK_DIR = sys.argv[1:4]


def shell_blocks(readme):
    """(skip reason or None, [command, ...]) for each ```sh block."""
    blocks = []
    for match in re.finditer(r"(<!-- readme-test: skip: (.+?) -->\n)?```sh\n(.*?)```", readme, re.S):
        commands = re.sub(r"\\\n\s*", " ", match.group(3)).splitlines()
        blocks.append((match.group(2), [command for command in commands if command.strip()]))
    return blocks


def expected_status(command):
    comment = command.partition("  #")[2]
    status = re.search(r"\bexit status (\d+)", comment)
    return int(status.group(1)) if status else 0


def checkout_copy():
    """The top of a checkout as far as the commands use it."""
    shutil.rmtree(WORK_DIR, ignore_errors=True)
    top = os.path.join(WORK_DIR, "checkout")
    for folder in ("examples", "scripts"):
        shutil.copytree(os.path.join(SOURCE_DIR, folder), os.path.join(top, folder), symlinks=True)
    os.makedirs(os.path.join(top, "build", "dev"))
    os.symlink(os.path.abspath(TOOL_DIR), os.path.join(top, "build", "dev", "bin"))
    return top


def session_script(commands):
    """One shell runs the commands in order, so that an export carries over;
    each one's status is printed after a marker line."""
    lines = []
    for number, command in enumerate(commands):
        lines += [command, "echo \"@@status $? %d\" >&2" % number]
    return "\n".join(lines) + "\n"


class ReadmeCommandsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(SOURCE_DIR, "README.md")) as file:
            cls.blocks = shell_blocks(file.read())

    def test_skipped_blocks_say_why(self):
        skipped = [(reason, commands) for reason, commands in self.blocks if reason]
        for reason, commands in skipped:
            print("skipped (%s): %s" % (reason, "; ".join(commands)), file=sys.stderr)
            self.assertTrue(commands)

    def test_every_command_that_can_run_ends_as_its_comment_says(self):
        commands = [command for reason, block in self.blocks if not reason for command in block]
        self.assertGreaterEqual(len(commands), 8, commands)
        self.assertTrue(any("-i " in command for command in commands))
        self.assertTrue(any("--check" in command and expected_status(command) == 1 for command in commands))
        top = checkout_copy()
        env = {key: value for key, value in os.environ.items() if not key.startswith("GIT_")}
        env.update(PATH="/usr/bin:/bin", HOME=WORK_DIR, NO_COLOR="1")
        done = subprocess.run(["bash", "-c", session_script(commands)], cwd=top, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True,
                              timeout=60)
        statuses = {int(number): int(status)
                    for status, number in re.findall(r"^@@status (\d+) (\d+)$", done.stderr, re.M)}
        self.assertEqual(len(statuses), len(commands), done.stderr)
        for number, command in enumerate(commands):
            with self.subTest(command=command):
                self.assertEqual(statuses[number], expected_status(command), done.stderr)
        # What the quick start says the commands did.
        self.assertIn("--- a/examples/src/", done.stdout)
        self.assertTrue(os.path.isfile(os.path.join(top, "build", "report.json")))
        with open(os.path.join(top, "examples", "src", "geometry", "Body.h")) as file:
            self.assertIn("ZORIKRNBody", file.read())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + ["-v"])
