"""A run killed with SIGKILL in the middle of an in-place migration leaves
every file wholly old or wholly new."""
import os
import shutil
import signal
import subprocess
import time
import unittest

from tool_test_support import TOOL, ToolTestCase, make_tree, migrated, read_tree

FILE_COUNT = 2000


def fixture_text(index):
    # Several kilobytes, so a torn write would show.
    return (b"// file %d\n" % index) + b"ZORBody member;\nint Alpha;\n" * (40 + index % 50)


class KilledRunTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        self.old = {"d%02d/f%04d.cpp" % (i % 20, i): fixture_text(i) for i in range(FILE_COUNT)}
        self.new = {path: migrated(text) for path, text in self.old.items()}
        make_tree(self.path("template"), self.old)

    def start_in_place_run(self, tree):
        return subprocess.Popen([TOOL, "-p", self.params, "-q", "-i", "-j", "2", tree],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def full_run_seconds(self):
        tree = self.path("timed")
        shutil.copytree(self.path("template"), tree)
        start = time.monotonic()
        self.assertEqual(self.start_in_place_run(tree).wait(), 0)
        seconds = time.monotonic() - start
        self.assertEqual(read_tree(tree), self.new)
        return seconds

    def assertEveryFileWhole(self, tree):
        found = read_tree(tree)
        visible = {path: text for path, text in found.items()
                   if not os.path.basename(path).startswith(".")}
        self.assertEqual(sorted(visible), sorted(self.old))
        torn = [path for path, text in visible.items() if text not in (self.old[path], self.new[path])]
        self.assertEqual(torn, [])
        # Only the hidden temporary file of a write in progress may be left.
        for path in set(found) - set(visible):
            self.assertRegex(os.path.basename(path), r"^\.f\d{4}\.cpp\.zorkrn-")
        return sum(visible[path] == self.new[path] for path in visible)

    def test_killed_at_several_instants(self):
        seconds = self.full_run_seconds()
        for fraction in (0.1, 0.4, 0.7):
            with self.subTest(fraction=fraction):
                tree = self.path("killed-%d" % int(fraction * 100))
                shutil.copytree(self.path("template"), tree)
                run = self.start_in_place_run(tree)
                time.sleep(seconds * fraction)
                run.send_signal(signal.SIGKILL)
                run.wait()
                self.assertEveryFileWhole(tree)
                # A new run completes the migration.
                self.assertEqual(self.start_in_place_run(tree).wait(), 0)
                self.assertEqual(self.assertEveryFileWhole(tree), FILE_COUNT)


if __name__ == "__main__":
    unittest.main()
