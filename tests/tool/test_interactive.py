"""--interactive: each hunk asked about on the terminal (a pseudo-terminal
here), as git add -p asks, and only the accepted ones written, with -i's
safe write; never an answer from a pipe, and no run without a terminal."""
import os
import pty
import re
import select
import subprocess
import time
import unittest

from tool_test_support import TOOL, ToolTestCase, make_tree, read_tree

PROMPT = re.compile(rb"\((\d+)/(\d+)\) Apply this change \[y,n,a,d,q,\?\]\? $")
FAR = b"x\n" * 7  # more than twice the context: hunks apart


def lines(*words):
    return b"".join(word + b"\n" + FAR for word in words)


# a.cpp has three hunks, b.cpp one, c.cpp two.
SOURCES = {"src/a.cpp": lines(b"Alpha 1", b"Alpha 2", b"Alpha 3"), "src/b.cpp": lines(b"Alpha 4"),
           "src/c.cpp": lines(b"Alpha 5", b"Alpha 6")}


def hunks_taken(taken):
    """The tree after the answers: taken names the numbered lines applied."""
    def text(numbers):
        return lines(*[(b"Omega %d" if n in taken else b"Alpha %d") % n for n in numbers])
    return {"a.cpp": text([1, 2, 3]), "b.cpp": text([4]), "c.cpp": text([5, 6])}


class InteractiveTest(ToolTestCase):
    maxDiff = None

    def setUp(self):
        super().setUp()
        make_tree(self.dir, SOURCES)

    def review(self, answers, *args, at_prompt=None, piped=None):
        """Runs the tool on a pseudo-terminal, typing one answer at each
        prompt (b"\\x04" ends the terminal's input), with piped (if given)
        on its standard input; gives the status, what the terminal showed,
        and the prompts as (number, count)."""
        pid, terminal = pty.fork()
        if pid == 0:
            os.chdir(self.dir)
            if piped is not None:
                reading, writing = os.pipe()
                os.write(writing, piped)
                os.close(writing)
                os.dup2(reading, 0)
            try:
                os.execv(TOOL, [TOOL, "-p", self.params, "--color=never", "--interactive"] + list(args))
            finally:
                os._exit(127)
        shown, prompts, answers = b"", [], list(answers)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            ready, _, _ = select.select([terminal], [], [], 1)
            if not ready:
                continue
            try:
                data = os.read(terminal, 4096)
            except OSError:  # the tool ended and closed the terminal
                break
            if not data:
                break
            shown += data
            asked = PROMPT.search(shown)
            if asked:
                prompts.append((int(asked.group(1)), int(asked.group(2))))
                shown += b"\n"  # not matched again
                if at_prompt:
                    at_prompt(len(prompts))
                os.write(terminal, answers.pop(0) if answers else b"\x04")
        else:
            os.kill(pid, 9)
        _, status = os.waitpid(pid, 0)
        os.close(terminal)
        return os.waitstatus_to_exitcode(status), shown, prompts

    def test_answers_apply_hunks_as_git_add_p(self):
        cases = [
            # a.cpp: y n y; b.cpp: n; c.cpp: a (both).
            ([b"y\n", b"n\n", b"y\n", b"n\n", b"a\n"], {1, 3, 5, 6}, 5),
            # a.cpp: n, then d (none of the rest); b.cpp: y; c.cpp: d.
            ([b"n\n", b"d\n", b"y\n", b"d\n"], {4}, 4),
            # a: ? (help, asked again), then blanks and an unknown answer, then yes to all.
            ([b"?\n", b"  \n", b"k\n", b"a\n", b"y\n", b"a\n"], {1, 2, 3, 4, 5, 6}, 6),
        ]
        for answers, taken, asked in cases:
            with self.subTest(answers=answers):
                make_tree(self.dir, SOURCES)
                status, shown, prompts = self.review(answers, "src")
                self.assertEqual(status, 0, shown)
                self.assertEqual(read_tree(self.path("src")), hunks_taken(taken))
                self.assertEqual(len(prompts), asked)
        self.assertEqual(shown.count(b"y - apply this change\r\n"), 3)  # after ?, the blank and k

    def test_questions_come_in_file_order_with_their_hunks(self):
        make_tree(self.dir, {"many/f%02d.cpp" % index: b"Alpha %d\n" % index for index in range(24)})
        status, shown, prompts = self.review([b"y\n"] * 24, "-j", "4", "many")
        self.assertEqual(status, 0, shown)
        headers = re.findall(rb"^\+\+\+ b/(\S+)\r?$", shown, re.M)
        self.assertEqual(headers, [b"many/f%02d.cpp" % index for index in range(24)])
        self.assertEqual(prompts, [(1, 1)] * 24)
        self.assertIn(b"-Alpha 7\r\n+Omega 7\r\n", shown)  # the terminal's newlines
        self.assertEqual(read_tree(self.path("many")),
                         {"f%02d.cpp" % index: b"Omega %d\n" % index for index in range(24)})

    def test_answers_come_from_the_terminal_not_a_pipe_and_hits_before_hunks(self):
        make_tree(self.dir, {"one/a.cpp": b"// Alpha\nAlpha x;\n"})
        status, shown, prompts = self.review([b"y\n"], "--warn=all", "one", piped=b"n\nn\n")
        self.assertEqual(status, 0, shown)
        self.assertEqual(prompts, [(1, 1)])
        self.assertEqual(read_tree(self.path("one")), {"a.cpp": b"// Omega\nOmega x;\n"})
        note = shown.index(b"one/a.cpp:1:4: note: 'Alpha' became 'Omega' inside a comment")
        self.assertLess(note, shown.index(b"--- a/one/a.cpp"))

    def test_quit_and_the_terminal_s_end_keep_what_was_accepted(self):
        for end in (b"q\n", b"\x04"):
            with self.subTest(end=end):
                make_tree(self.dir, SOURCES)
                status, shown, prompts = self.review([b"y\n", end], "src")
                self.assertEqual(status, 0, shown)
                self.assertEqual(len(prompts), 2)
                self.assertEqual(read_tree(self.path("src")), hunks_taken({1}))

    def test_written_with_the_file_s_mode_and_fixes_in_the_hunks(self):
        make_tree(self.dir, {"one/a.cpp": b"p = new ZORBody;\n"})
        os.chmod(self.path("one/a.cpp"), 0o640)
        status, shown, _ = self.review([b"y\n"], "--fix=all", "one")
        self.assertEqual(status, 0, shown)
        self.assertIn(b"+p = ZORKRNCreateBody();", shown)
        self.assertEqual(read_tree(self.path("one")), {"a.cpp": b"p = ZORKRNCreateBody();\n"})
        self.assertEqual(os.stat(self.path("one/a.cpp")).st_mode & 0o777, 0o640)

    def test_a_file_changed_during_the_review_is_left_as_it_is(self):
        def edit(prompt):
            if prompt == 1:
                with open(self.path("src/b.cpp"), "ab") as file:
                    file.write(b"// edited\n")
        status, shown, _ = self.review([b"n\n", b"n\n", b"n\n", b"y\n", b"n\n", b"n\n"], "src", at_prompt=edit)
        self.assertEqual(status, 3, shown)
        self.assertIn(b"zorkrn-migrate: src/b.cpp changed while it was migrated; left as it is", shown)
        self.assertEqual(read_tree(self.path("src"))["b.cpp"], SOURCES["src/b.cpp"] + b"// edited\n")

    def test_no_terminal_and_options_it_cannot_go_with_are_usage_errors(self):
        # No controlling terminal: a new session; answers on standard input are not read.
        result = subprocess.run([TOOL, "-p", self.params, "--interactive", "src"], cwd=self.dir,
                                input=b"y\n" * 10, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                start_new_session=True, timeout=30)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"zorkrn-migrate: --interactive asks on a terminal, and this run has none (/dev/tty: ",
                      result.stderr)
        for arguments, other in ((["-o", "out"], b"--output-dir"), (["--check"], b"--check"),
                                 (["--stdout"], b"--stdout"), (["--report", "r.json"], b"--report"),
                                 (["--word-diff"], b"--word-diff"), (["--stat"], b"--stat")):
            with self.subTest(arguments=arguments):
                refused = self.run_tool("--interactive", *arguments, "src/a.cpp")
                self.assertStatus(refused, 2)
                self.assertRegex(refused.stderr, b"zorkrn-migrate: (--interactive excludes %s|%s excludes "
                                 b"--interactive)\n" % (other, other))
        self.assertEqual(read_tree(self.path("src")), {name[4:]: text for name, text in SOURCES.items()})


if __name__ == "__main__":
    unittest.main()
