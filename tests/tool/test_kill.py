"""A run killed with SIGKILL in the middle of an in-place migration leaves
every file wholly old or wholly new, and one in the middle of a migration
into a new output folder leaves only whole outputs and no hidden file at
all (new outputs are written without a name). At least one kill must land mid-run,
leaving old and new files side by side: kills at set instants first, then,
should none of them land mid-run, kills at delays found by bisection between
a kill that came too early (no file new) and one too late (all new)."""
import os
import shutil
import signal
import subprocess
import time
import unittest

from tool_test_support import TOOL, ToolTestCase, make_tree, migrated, read_tree

FILE_COUNT = 2000
# Kills at these fractions of a full run's time, then at most this many more.
FIRST_FRACTIONS = (0.1, 0.4, 0.7)
MORE_KILLS = 8


def fixture_text(index):
    # Several kilobytes, so a torn write would show.
    return (b"// file %d\n" % index) + b"ZORBody member;\nint Alpha;\n" * (40 + index % 50)


class KilledRunTest(ToolTestCase):
    first_fractions = FIRST_FRACTIONS

    def setUp(self):
        super().setUp()
        self.old = {"d%02d/f%04d.cpp" % (i % 20, i): fixture_text(i) for i in range(FILE_COUNT)}
        self.new = {path: migrated(text) for path, text in self.old.items()}
        make_tree(self.path("template"), self.old)

    def start_run(self, tree):
        return subprocess.Popen([TOOL, "-p", self.params, "-q", "-i", "-j", "2", tree],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def prepare(self, tree):
        shutil.copytree(self.path("template"), tree)

    def full_run_seconds(self):
        tree = self.path("timed")
        self.prepare(tree)
        start = time.monotonic()
        self.assertEqual(self.start_run(tree).wait(), 0)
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

    def kill_after(self, seconds, name):
        """Kills a run after the delay; checks that every file is whole and
        that a new run completes the migration. Gives the number of files the
        killed run had migrated."""
        tree = self.path(name)
        self.prepare(tree)
        run = self.start_run(tree)
        time.sleep(seconds)
        run.send_signal(signal.SIGKILL)
        run.wait()
        migrated_count = self.assertEveryFileWhole(tree)
        self.assertEqual(self.start_run(tree).wait(), 0)
        self.assertEqual(self.assertEveryFileWhole(tree), FILE_COUNT)
        shutil.rmtree(tree)
        return migrated_count

    def test_killed_at_several_instants(self):
        seconds = self.full_run_seconds()
        too_early, too_late = 0.0, 2.0  # fractions of the full run's time
        mixed = []
        fractions = list(self.first_fractions)
        for attempt in range(len(fractions) + MORE_KILLS):
            if attempt >= len(self.first_fractions):
                if mixed:
                    break
                fractions.append((too_early + too_late) / 2)
            fraction = fractions[attempt]
            with self.subTest(fraction=round(fraction, 3)):
                migrated_count = self.kill_after(seconds * fraction, "killed-%d" % attempt)
            if migrated_count == 0:
                too_early = max(too_early, fraction)
            elif migrated_count == FILE_COUNT:
                too_late = min(too_late, fraction)
            else:
                mixed.append((fraction, migrated_count))
        self.assertTrue(mixed, "no kill landed mid-run (fractions tried: %s of %.2f s)"
                        % (", ".join("%.3f" % f for f in fractions), seconds))


class KilledOutputRunTest(KilledRunTest):
    """-o into a folder that does not exist yet: TREE is the output folder,
    the template the sources. A hidden file would be left by a kill while a
    file is written under a temporary name, about one kill in four: eight
    kills across the run all find none."""

    first_fractions = tuple(0.15 + 0.1 * step for step in range(8))

    def start_run(self, tree):
        return subprocess.Popen([TOOL, "-p", self.params, "-q", "-o", tree, "-j", "2", self.path("template")],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def prepare(self, tree):
        pass

    def assertEveryFileWhole(self, tree):
        found = read_tree(tree) if os.path.isdir(tree) else {}
        self.assertEqual([path for path in found if os.path.basename(path).startswith(".")], [])
        self.assertEqual([path for path, text in found.items() if text != self.new[path]], [])
        self.assertEqual(read_tree(self.path("template")), self.old)
        return len(found)


if __name__ == "__main__":
    unittest.main()
