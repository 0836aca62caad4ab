"""The preview's other forms, each held against git itself: the changed
words highlighted in colour (git's contrib diff-highlight), --word-diff
(git diff --no-index --word-diff=plain) and --stat (git diff --stat)."""
import os
import re
import shutil
import subprocess
import unittest

from tool_test_support import ToolTestCase, make_tree

# The word of UTF-8 letters around Alpha is a subst-inside-word error, which
# the forms do not look at.
RULES = ["-e", "[interfaced]", "-e", "ZORBody Public", "-e", "[subst]", "-e", "Alpha Omega",
         "-e", "Beta Alpha", "-e", "GetBodyCount CountBodies", "--no-warn=subst-inside-word"]

# Texts whose changes the forms must show as git does: words within a line,
# runs of lines, words that move between lines, blanks, tabs, CRLF, a last
# line without newline, a new expression that makes two words one, UTF-8.
TEXTS = {
    "one_word": b"int n = GetBodyCount();\n",
    "two_places": b"// Alpha counts\nint a;\nint b;\nint c;\nint d;\nint e;\nint f;\nint g;\nAlpha x;\n",
    "run_of_lines": b"x Alpha y\nAlpha\n  Alpha  z\tAlpha\n\nq Alpha\n",
    "shifting_names": b"Beta Alpha Beta\nAlpha Beta Alpha Beta\n",
    "repeated_words": b"x x x Alpha x x\nx Alpha x x x Alpha x\n",
    "carriage_returns": b"Alpha a;\r\nint b;\r\nBeta c;\r\n",
    "no_last_newline": b"int a;\nAlpha b;",
    "unchanged_last_line": b"Alpha b;\nint a;",
    "new_expression": b"ZORBody* b = new ZORBody(1);\nf(new  ZORBody(), Alpha);\n",
    "utf8": "// Gr\u00fc\u00dfe Alpha \u00e9t\u00e9\n\u00e9Alpha\u00e9;\n".encode(),
    "whole_line": b"Alpha\n",
}


def git(*args, cwd, **kwargs):
    environment = dict(os.environ, GIT_CONFIG_NOSYSTEM="1", GIT_CONFIG_GLOBAL="/dev/null")
    environment.pop("COLUMNS", None)
    environment.update(kwargs.pop("env", {}))
    return subprocess.run(["git"] + list(args), cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=environment, **kwargs)


HUNK_HEADER = re.compile(rb"^(?P<colour>(?:\x1b\[\d*m)?)@@ -(?P<old>[\d,]+) \+(?P<new>[\d,]+) @@.*$", re.M)


def hunks(diff):
    """The diff from its first hunk on, its hunk headers as the preview
    writes them: without git's function context, and with the count of a
    range of one line, which git leaves out."""
    def counted(range_):
        return range_ if b"," in range_ else range_ + b",1"

    def header(match):
        end = b"\x1b[m" if match["colour"] else b""
        return (match["colour"] + b"@@ -" + counted(match["old"]) + b" +" + counted(match["new"]) + b" @@" +
                end)
    body = diff[diff.index(b"@@"):] if b"@@" in diff else b""
    return HUNK_HEADER.sub(header, body)


def marks_only(diff):
    """The diff with the marks of changed words alone: git colours a line's
    sign apart, ends the colour of context lines too, and marks a carriage
    return at a line's end as an error of blanks."""
    return re.sub(rb"\x1b\[(?!7m|27m)\d*m", b"", diff)


@unittest.skipIf(shutil.which("git") is None, "needs git")
class DiffFormTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.path("old"), {name + ".cpp": text for name, text in TEXTS.items()})
        shutil.copytree(self.path("old"), self.path("new"))
        self.assertStatus(self.run_tool(*RULES, "-i", "-q", "new", params=False), 0)

    def preview(self, *args, cwd=None, env=None):
        environment = dict(os.environ)
        environment.pop("COLUMNS", None)
        environment.update(env or {})
        result = self.run_tool(*RULES, "-q", *args, params=False, cwd=cwd, env=environment)
        self.assertStatus(result, 0)
        return result.stdout

    def test_the_word_diff_is_gits(self):
        for name in TEXTS:
            for colour in ("never", "always"):
                with self.subTest(name=name, colour=colour):
                    ours = self.preview("--word-diff", "--color=" + colour, "old/%s.cpp" % name)
                    theirs = git("diff", "--no-index", "--word-diff=plain", "--color=" + colour,
                                 "old/%s.cpp" % name, "new/%s.cpp" % name, cwd=self.dir).stdout
                    self.assertIn(b"@@", theirs)
                    self.assertEqual(hunks(ours), hunks(theirs))

    def test_the_colour_marks_the_words_that_diff_highlight_marks(self):
        highlighter = "/usr/share/doc/git/contrib/diff-highlight"
        if shutil.which("perl") is None or not os.path.exists(os.path.join(highlighter, "DiffHighlight.pm")):
            self.skipTest("needs perl and git's contrib diff-highlight")
        for name in TEXTS:
            with self.subTest(name=name):
                ours = self.preview("--color=always", "old/%s.cpp" % name)
                coloured = git("diff", "--no-index", "--color=always", "old/%s.cpp" % name, "new/%s.cpp" % name,
                               cwd=self.dir).stdout
                theirs = subprocess.run(["perl", "-I", highlighter, "-MDiffHighlight", "-e",
                                         "DiffHighlight::highlight_stdin()"], input=coloured,
                                        stdout=subprocess.PIPE, check=True, cwd=self.dir).stdout
                if name in ("no_last_newline",):
                    # diff-highlight leaves a pair apart when the marker of
                    # a missing newline stands between them; the preview
                    # marks it as any other.
                    self.assertIn(b"\x1b[7m", ours)
                    continue
                self.assertIn(b"\x1b[7m", theirs)
                self.assertEqual(marks_only(hunks(ours)), marks_only(hunks(theirs)))

    def test_the_marks_of_a_pair(self):
        # (old line, new line, the old line as shown, the new line as shown)
        cases = [
            (b"int n = GetBodyCount();\n", b"-int n = \x1b[7mGetBodyCount\x1b[27m();", b"+int n = \x1b[7mCountBodies\x1b[27m();"),
            (b"GetBodyCount\n", b"-GetBodyCount", b"+CountBodies"),  # nothing shared: nothing marked
            (b" GetBodyCount \n", b"- GetBodyCount ", b"+ CountBodies "),  # only blanks shared
            ("\u00e9Alpha;\n".encode(), "-\u00e9\x1b[7mAlph\x1b[27ma;".encode(), "+\u00e9\x1b[7mOmeg\x1b[27ma;".encode()),
        ]
        for text, old, new in cases:
            with self.subTest(text=text):
                make_tree(self.path("pair"), {"p.cpp": text})
                ours = self.preview("--color=always", "pair/p.cpp")
                self.assertIn(b"\x1b[31m" + old + b"\x1b[m\n\x1b[32m" + new + b"\x1b[m\n", ours)

    def test_the_stat_is_gits(self):
        repository = self.path("repository")
        files = {"src/" + name + ".cpp": text for name, text in TEXTS.items()}
        files.update({
            "src/many.cpp": b"".join(b"Alpha %d\n" % i for i in range(300)) + b"int n;\n" * 20,
            "src/a/x.cpp": b"Alpha\n", "src/a-b.cpp": b"Alpha\n", "src/sp ace.cpp": b"Alpha\n",
            "src/caf\xc3\xa9.cpp": b"Alpha\n", "src/unchanged.cpp": b"int n;\n",
            "src/a/very/long/folder/name/that/goes/on/and/on/and/on/a_file_with_a_long_name.cpp": b"Alpha\nz\n",
        })
        make_tree(repository, files)
        for command in (["init", "-q"], ["add", "-A"], ["-c", "user.name=t", "-c", "user.email=t@t", "commit", "-qm", "t"]):
            self.assertEqual(git(*command, cwd=repository).returncode, 0)
        previews = {}
        for columns in (None, "50", "200", "10"):
            env = {"COLUMNS": columns} if columns else {}
            previews[columns, "never"] = self.preview("--stat", "src", cwd=repository, env=env)
            previews[columns, "always"] = self.preview("--stat", "--color=always", "src", cwd=repository, env=env)
        self.assertStatus(self.run_tool(*RULES, "-i", "-q", "src", params=False, cwd=repository), 0)
        for (columns, colour), ours in previews.items():
            with self.subTest(columns=columns, colour=colour):
                env = {"COLUMNS": columns} if columns else {}
                theirs = git("diff", "--stat", "--color=" + colour, cwd=repository, env=env).stdout
                self.assertIn(b"files changed", theirs)
                self.assertEqual(ours, theirs)

    def test_a_stat_of_nothing_changed_is_empty(self):
        make_tree(self.path("same"), {"s.cpp": b"int n;\n"})
        self.assertEqual(self.preview("--stat", "same"), b"")

    def test_the_forms_are_the_previews_alone(self):
        for arguments in (["--stat", "--word-diff"], ["--stat", "-i"], ["--word-diff", "--check"],
                          ["--stat", "--stdout"], ["--word-diff", "-o", "out"]):
            with self.subTest(arguments=arguments):
                result = self.run_tool(*RULES, *arguments, "old", params=False)
                self.assertStatus(result, 2)
                self.assertIn(b"excludes", result.stderr)


if __name__ == "__main__":
    unittest.main()
