"""The migration threads start on the first files while the walk goes on:
the output stays that of a walk that ends before any file is read. The
walk's own messages come before every file's report, writes wait for the
walk's end, and the output is the same for any -j."""
import fcntl
import os
import platform
import re
import subprocess
import time
import unittest

from tool_test_support import (TOOL, ToolTestCase, become, become_with_threads, give_tree_to, make_tree,
                               migrated, read_tree, sanitizer_of_tool, tool_any_user_can_run, unused_uid,
                               without_leak_check)

WRITE_TO_STANDARD_ERROR = {"x86_64": "1 0x2 ", "aarch64": "64 0x2 "}.get(platform.machine())
F_SETPIPE_SZ = getattr(fcntl, "F_SETPIPE_SZ", 1031)


def bytes_read(process):
    with open("/proc/%d/io" % process.pid) as io:
        for line in io:
            if line.startswith("rchar:"):
                return int(line.split()[1])
    return 0


def writes_to_standard_error(process):
    """Whether the main thread waits in write(2, ...)."""
    with open("/proc/%d/syscall" % process.pid) as syscall:
        return syscall.read().startswith(WRITE_TO_STANDARD_ERROR)


def without_times(output):
    return re.sub(rb" in \d+\.\d\d s\n", b" in T s\n", output)


class StreamingTestCase(ToolTestCase):
    """Trees with folders that cannot be read: the tool runs as a user of its
    own when the tests run as root, who could read them."""

    def setUp(self):
        super().setUp()
        if os.geteuid() == 0:
            uid = unused_uid()
            self.owner = uid
            self.preexec = lambda: become(uid)
            self.tool = tool_any_user_can_run()
        else:
            self.owner = None
            self.preexec = None
            self.tool = TOOL

    def lock_folders(self, root, folders):
        for folder in folders:
            os.makedirs(os.path.join(root, folder), exist_ok=True)
        if self.owner is not None:
            give_tree_to(self.dir, self.owner)
        for folder in folders:
            os.chmod(os.path.join(root, folder), 0)

    def start_held(self, *args):
        """Starts the tool with standard output and error on one pipe of one
        page that nobody reads yet: the walk stops at the message that fills
        it, while the migration threads go on. Returns the process and the
        pipe's end to read."""
        reader, writer = os.pipe()
        fcntl.fcntl(writer, F_SETPIPE_SZ, 4096)
        process = subprocess.Popen([self.tool, "-p", self.params, *args], cwd=self.dir, stdout=writer,
                                   stderr=writer, preexec_fn=self.preexec)
        os.close(writer)
        self.addCleanup(os.close, reader)
        self.addCleanup(lambda: process.poll() is None and (process.kill(), process.wait()))
        return process, reader

    def await_walk_held_after_reading(self, process, byte_count):
        """Returns once the walk waits to print a message and at least
        byte_count bytes are read: files the walk took before that message."""
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            try:
                if writes_to_standard_error(process) and bytes_read(process) >= byte_count:
                    return
            except PermissionError:
                self.skipTest("cannot look at the tool's system call and reads in /proc")
            time.sleep(0.01)
        self.fail("the walk was never held with %d bytes read" % byte_count)

    def finish(self, process, reader):
        chunks = []
        while True:
            chunk = os.read(reader, 65536)
            if not chunk:
                break
            chunks.append(chunk)
        process.wait(timeout=60)
        return process.returncode, b"".join(chunks)

    def run_combined(self, cwd, *args, env=None):
        """Status and standard output and error as one stream."""
        with open(self.path("combined.out"), "w+b") as combined:
            result = subprocess.run([self.tool, "-p", self.params, *args], cwd=cwd, stdout=combined,
                                    stderr=combined, preexec_fn=self.preexec, env=env, timeout=60)
            combined.seek(0)
            return result.returncode, without_times(combined.read())


TREE_CHECKS = "macro-paste,include-missing,include-not-selected"


@unittest.skipUnless(WRITE_TO_STANDARD_ERROR, "knows the number of write(2) only on x86_64 and aarch64")
class LateWalkMessageTest(StreamingTestCase):
    FILES = {"src/d%d/f%03d.cpp" % (i % 4, i): b"ZORBody member%d;\n" % i * 800 for i in range(120)}
    LOCKED = ["zz/locked-%s-%02d" % ("x" * 100, i) for i in range(40)]

    def setUp(self):
        super().setUp()
        make_tree(self.dir, self.FILES)
        self.lock_folders(self.dir, self.LOCKED)

    def test_a_message_from_a_folder_walked_late_comes_before_every_report(self):
        walk_messages = b"".join(b"zorkrn-migrate: cannot read %s: Permission denied\n" % name.encode()
                                 for name in self.LOCKED)
        reports = b"".join(name.encode() + b"\n" for name in sorted(self.FILES))
        summary = b"zorkrn-migrate: 120 files scanned, 120 would change, 0 skipped, 40 failed, "
        for jobs in ("1", "4", "15"):
            with self.subTest(jobs=jobs):
                # The checks of the whole tree read the selection before the
                # migration; without them it migrates while the walk goes on.
                process, reader = self.start_held("--check", "-j", jobs, "--no-warn=" + TREE_CHECKS, "src", "zz")
                # Every file of src was read while the walk of zz still went on.
                self.await_walk_held_after_reading(process, sum(map(len, self.FILES.values())))
                status, output = self.finish(process, reader)
                self.assertEqual(status, 3, output)
                self.assertTrue(output.startswith(walk_messages + reports + summary), output[:9000])


@unittest.skipUnless(WRITE_TO_STANDARD_ERROR, "knows the number of write(2) only on x86_64 and aarch64")
class WritesAfterTheWalkTest(StreamingTestCase):
    """-i writes nothing while the walk goes on: a file written would get a
    new inode, and a later name of it would be taken as another file."""
    LOCKED = ["late/locked-%s-%02d" % ("x" * 100, i) for i in range(40)]
    TREE = {"src/a.cpp": b"ZORBody a;\n" * 2000, "src/b.cpp": b"int Alpha;\n"}

    def setUp(self):
        super().setUp()
        make_tree(self.dir, self.TREE)
        self.lock_folders(self.dir, self.LOCKED)

    def test_a_file_named_before_its_folder_is_migrated_once_and_written_after_the_walk(self):
        process, reader = self.start_held("-i", "-j", "2", "src/a.cpp", "late", "src")
        self.await_walk_held_after_reading(process, len(self.TREE["src/a.cpp"]))
        inode = os.stat(self.path("src/a.cpp")).st_ino
        time.sleep(0.3)  # time enough for a write, were it allowed
        self.assertEqual(os.stat(self.path("src/a.cpp")).st_ino, inode)
        self.assertEqual(read_tree(self.path("src")), {k[4:]: v for k, v in self.TREE.items()})
        status, output = self.finish(process, reader)
        self.assertEqual(status, 3, output)
        self.assertIn(b"zorkrn-migrate: 2 files scanned, 2 changed, 0 skipped, 40 failed", output)
        self.assertEqual(read_tree(self.path("src")), {k[4:]: migrated(v) for k, v in self.TREE.items()})


class SameOutputForAnyJobCountTest(StreamingTestCase):
    """Many folders, links passed over, hard links and names given twice,
    folders that cannot be read, a file with a NUL byte: one stream of
    output and the same trees for -j1, -j3 and -j15."""
    NAMES = ["src/p2/q2/r2/f002.cpp", "src", "missing.cpp", "named-link", "src/p4"]

    def make_run_tree(self, root):
        tree = {}
        for i in range(150):
            folder = "src/p%d/q%d/r%d" % (i % 5, i % 7, i % 3)
            tree["%s/f%03d.cpp" % (folder, i)] = (b"ZORBody v%d;\n" % i if i % 4 else b"int plain%d;\n" % i) * 30
        tree["src/p1/nul.cpp"] = b"ZORBody \0;\n"
        tree["src/p2/other.txt"] = b"ZORBody not taken;\n"
        make_tree(root, tree)
        os.symlink("q0", os.path.join(root, "src/p0/link-to-folder"))
        os.symlink("f000.cpp", os.path.join(root, "src/p0/q0/r0/link-to-file.cpp"))
        os.symlink("src/p3", os.path.join(root, "named-link"))
        # Second names of files, one in an earlier folder, one in a later.
        os.link(os.path.join(root, "src/p4/q0/r2/f014.cpp"), os.path.join(root, "src/p0/q1/r0/twin.cpp"))
        os.link(os.path.join(root, "src/p0/q1/r0/f015.cpp"), os.path.join(root, "src/p4/q6/r0/twin.cpp"))
        self.lock_folders(root, ["src/p1/locked", "src/p3/q2/locked", "src/p4/zlocked"])

    def outcome(self, mode, jobs):
        """Status, output and the trees after a run in a tree of its own."""
        root = self.path("run-%d-%s" % (len(os.listdir(self.dir)), jobs))
        self.make_run_tree(root)
        status, output = self.run_combined(root, *mode, "-j", jobs, *self.NAMES)
        return status, output, read_tree(os.path.join(root, "src")), read_tree(os.path.join(root, "out"))

    def test_the_same_output_and_trees_for_any_job_count(self):
        for mode in (["--check"], ["--check", "-v"], [], ["--check", "--shard", "2/3"], ["-i", "-v"],
                     ["-o", "out", "-v"]):
            with self.subTest(mode=mode):
                first = self.outcome(mode, "1")
                for jobs in ("3", "15"):
                    self.assertEqual(self.outcome(mode, jobs), first, jobs)
                status, output, _, written = first
                self.assertEqual(status, 3, output)
                self.assertIn(b"zorkrn-migrate: cannot read src/p3/q2/locked: Permission denied\n", output)
                self.assertIn(b"zorkrn-migrate: named-link is a symbolic link; not followed\n", output)
                # The walk's messages come first.
                self.assertLess(output.rindex(b"missing.cpp"), output.index(b"src/p0/"))
                if "-o" in mode:
                    self.assertEqual(written["p0/q1/r0/twin.cpp"], written["p4/q0/r2/f014.cpp"])


@unittest.skipIf(sanitizer_of_tool() == "thread",
                 "ThreadSanitizer starts a thread of its own before main, which the limit refuses")
@unittest.skipUnless(os.geteuid() == 0, "needs root, to limit the threads of a user of the tool's own")
class ThreadLimitAfterTheWalkTest(StreamingTestCase):
    """The threads start before the walk, but their problem is told after
    the walk's own messages, as when the walk came first."""

    def run_limited(self, threads, *args):
        self.preexec = become_with_threads(self.owner, threads)
        return self.run_combined(self.dir, *args, env=without_leak_check())

    def test_the_thread_problem_follows_the_walk_messages(self):
        make_tree(self.dir, {"src/d%d/f%d.cpp" % (i % 3, i): b"ZORBody a;\n" for i in range(12)})
        self.lock_folders(self.dir, ["src/d1/locked"])
        walk_messages = (b"zorkrn-migrate: cannot read src/d1/locked: Permission denied\n"
                         b"zorkrn-migrate: cannot read missing.cpp: No such file or directory\n")
        for threads, args, problem in (
                (0, ["--check", "-j", "4"], b"zorkrn-migrate: cannot start a thread: Resource temporarily "
                                            b"unavailable; nothing was migrated\n"),
                (2, ["--check", "-j", "8"], b"zorkrn-migrate: could start only 2 of 8 threads (Resource "
                                            b"temporarily unavailable); going on with them\n")):
            with self.subTest(threads=threads):
                status, output = self.run_limited(threads, *args, "src", "missing.cpp")
                self.assertEqual(status, 3, output)
                self.assertTrue(output.startswith(walk_messages + problem), output)


class BrokenParameterFileTest(ToolTestCase):
    """Nothing of the tree is read, not even a folder listed, before the
    parameter files are loaded."""
    TREE = {"src/a.cpp": b"ZORBody a;\n", "src/sub/b.cpp": b"int Alpha;\n"}

    def access_times(self):
        return {place: os.stat(self.path(place)).st_atime_ns
                for place in ["src", "src/sub"] + list(self.TREE)}

    def age_access_times(self):
        # An access time older than the modification time is renewed by a read, also under relatime.
        for place in self.access_times():
            modified = os.stat(self.path(place)).st_mtime_ns
            os.utime(self.path(place), ns=(modified - 3600 * 10**9, modified))

    def test_a_broken_parameter_file_ends_the_run_before_the_walk(self):
        make_tree(self.dir, self.TREE)
        self.age_access_times()
        aged = self.access_times()
        self.assertStatus(self.run_tool("--check", "src"), 1)
        if any(self.access_times()[place] == aged[place] for place in aged):
            self.skipTest("this file system does not record reads")
        broken = self.path("broken.par")
        with open(broken, "wb") as file:
            file.write(b"[subst]\nAlpha\n")
        self.age_access_times()
        aged = self.access_times()
        result = self.run_tool("-p", broken, "--check", "-j", "4", "src", "missing.cpp", params=False)
        self.assertStatus(result, 4)
        self.assertNotIn(b"missing.cpp", result.stderr)
        self.assertEqual(self.access_times(), aged)


if __name__ == "__main__":
    unittest.main()
