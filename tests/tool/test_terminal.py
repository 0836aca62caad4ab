"""What zorkrn-migrate does for a terminal: the diff's colours, and a progress
line that is redrawn only a few times a second."""
import os
import pty
import re
import subprocess
import threading
import time
import unittest

from tool_test_support import TOOL, ToolTestCase, make_tree

TREE = {
    "src/a.cpp": b"ZORBody* b;\n-- ZOREdge\nint x;\nint y;\nint z;\nint w;\nAlpha",
}

PLAIN_DIFF = (b"--- a/src/a.cpp\n+++ b/src/a.cpp\n@@ -1,7 +1,7 @@\n"
              b"-ZORBody* b;\n--- ZOREdge\n+ZORIKRNBody* b;\n+-- ZORKRNEdge\n"
              b" int x;\n int y;\n int z;\n int w;\n"
              b"-Alpha\n\\ No newline at end of file\n+Omega\n\\ No newline at end of file\n")

# git's default colours: bold file headers, cyan hunk headers, red and green
# lines, the part of a line that differs from its pair in reverse video (an
# empty one where the other line only adds); a removed line that starts with
# "--" is no file header.
COLOURED_DIFF = (b"\x1b[1m--- a/src/a.cpp\x1b[m\n\x1b[1m+++ b/src/a.cpp\x1b[m\n"
                 b"\x1b[36m@@ -1,7 +1,7 @@\x1b[m\n"
                 b"\x1b[31m-ZOR\x1b[7m\x1b[27mBody* b;\x1b[m\n\x1b[31m--- ZOR\x1b[7m\x1b[27mEdge\x1b[m\n"
                 b"\x1b[32m+ZOR\x1b[7mIKRN\x1b[27mBody* b;\x1b[m\n\x1b[32m+-- ZOR\x1b[7mKRN\x1b[27mEdge\x1b[m\n"
                 b" int x;\n int y;\n int z;\n int w;\n"
                 b"\x1b[31m-\x1b[7mAlph\x1b[27ma\x1b[m\n\\ No newline at end of file\n"
                 b"\x1b[32m+\x1b[7mOmeg\x1b[27ma\x1b[m\n\\ No newline at end of file\n")


def environment(**changes):
    env = {k: v for k, v in os.environ.items() if k not in ("NO_COLOR", "TERM")}
    env["TERM"] = "xterm"
    env.update(changes)
    return {k: v for k, v in env.items() if v is not None}


def drain(fd, chunks, pause=0.0, size=65536):
    """Reads fd to its end (EIO for a terminal whose other side closed)."""
    while True:
        try:
            chunk = os.read(fd, size)
        except OSError:
            return
        if not chunk:
            return
        chunks.append(chunk)
        if pause:
            time.sleep(pause)


class ColourTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.dir, TREE)

    def diff_on_terminal(self, *args, env):
        """The diff written to a terminal, with the terminal's \\r\\n undone."""
        controller, terminal = pty.openpty()
        self.addCleanup(os.close, controller)
        process = subprocess.Popen([TOOL, "-p", self.params, *args, "src"], cwd=self.dir,
                                   stdout=terminal, stderr=subprocess.DEVNULL, env=env)
        os.close(terminal)
        chunks = []
        drain(controller, chunks)
        self.assertEqual(process.wait(timeout=60), 0)
        return b"".join(chunks).replace(b"\r\n", b"\n")

    def test_colours_on_a_terminal_and_when_asked(self):
        cases = [  # arguments, environment, diff on a terminal
            ([], environment(), COLOURED_DIFF),
            (["--color=auto"], environment(), COLOURED_DIFF),
            (["--color=never"], environment(), PLAIN_DIFF),
            ([], environment(NO_COLOR="1"), PLAIN_DIFF),
            ([], environment(NO_COLOR=""), COLOURED_DIFF),  # set but empty: not meant
            ([], environment(TERM="dumb"), PLAIN_DIFF),
            (["--colour", "always"], environment(NO_COLOR="1"), COLOURED_DIFF),
        ]
        for args, env, expected in cases:
            with self.subTest(args=args, no_color=env.get("NO_COLOR"), term=env.get("TERM")):
                self.assertEqual(self.diff_on_terminal(*args, env=env), expected)

    def test_a_piped_diff_stays_plain_unless_always(self):
        for args, expected in (([], PLAIN_DIFF), (["--color=auto"], PLAIN_DIFF),
                               (["--color=always"], COLOURED_DIFF)):
            with self.subTest(args=args):
                result = self.run_tool(*args, "src", env=environment())
                self.assertStatus(result, 0)
                self.assertEqual(result.stdout, expected)

    def test_a_piped_diff_applies_with_git(self):
        subprocess.run(["git", "init", "-q", "."], cwd=self.dir, check=True)
        diff = self.run_tool("src", env=environment()).stdout
        subprocess.run(["git", "apply"], cwd=self.dir, input=diff, check=True)
        with open(self.path("src/a.cpp"), "rb") as file:
            self.assertTrue(file.read().startswith(b"ZORIKRNBody* b;\n-- ZORKRNEdge\n"))

    def test_colour_lists_and_texts_stay_plain(self):
        check = self.run_tool("--check", "--color=always", "src")
        self.assertEqual(check.stdout, b"src/a.cpp\n")
        whole = self.run_tool("--stdout", "--color=always", "src/a.cpp")
        self.assertNotIn(b"\x1b", whole.stdout)

    def test_an_unknown_choice_is_a_usage_error(self):
        result = self.run_tool("--color=sometimes", "src")
        self.assertStatus(result, 2)
        self.assertIn(b"--color", result.stderr)
        self.assertEqual(result.stdout, b"")



class ProgressTest(ToolTestCase):
    """Runs kept long by a reader that takes the output slowly, so that the
    progress line is due many times."""
    COUNT = 1000
    FOLDER = "tree/" + "d" * 200  # long names make long output lines

    def setUp(self):
        super().setUp()
        make_tree(self.dir, {"%s/f%04d.cpp" % (self.FOLDER, i): b"ZORBody x;\n"
                             for i in range(self.COUNT)})

    def run_read_slowly(self, args, slow):
        """Runs the tool with standard error on a terminal; slow names the
        stream that is read slowly. Returns what the terminal got and the
        run's length in seconds."""
        controller, terminal = pty.openpty()
        self.addCleanup(os.close, controller)
        start = time.monotonic()
        process = subprocess.Popen([TOOL, "-p", self.params, *args, "tree"], cwd=self.dir,
                                   stdout=subprocess.PIPE, stderr=terminal)
        os.close(terminal)
        printed, shown = [], []
        readers = [threading.Thread(target=drain, args=(fd, chunks, 0.006 if name == slow else 0,
                                                        1024 if name == slow else 65536))
                   for name, fd, chunks in (("stdout", process.stdout.fileno(), printed),
                                            ("stderr", controller, shown))]
        for reader in readers:
            reader.start()
        process.wait(timeout=60)
        elapsed = time.monotonic() - start
        for reader in readers:
            reader.join()
        process.stdout.close()
        return b"".join(shown).replace(b"\r\n", b"\n"), elapsed

    def test_the_line_is_redrawn_a_few_times_a_second_however_much_is_printed(self):
        for args, slow in ((["--check"], "stdout"), (["-v", "-o", "out"], "stderr")):
            with self.subTest(args=args):
                shown, elapsed = self.run_read_slowly(args, slow)
                draws = len(re.findall(rb"\x1b\[Kzorkrn-migrate: \d+ of %d files" % self.COUNT,
                                       shown))
                self.assertGreaterEqual(draws, 1, "the run was too short to show the line")
                self.assertLessEqual(draws, 1 + 4 * elapsed, (draws, elapsed))
                self.assertIn(b"zorkrn-migrate: %d files scanned, %d " % (self.COUNT, self.COUNT),
                              shown)


if __name__ == "__main__":
    unittest.main()
