"""Resource limits end cleanly: with fewer threads than asked for the run
goes on with those it got, with none it stops with a message and status 3;
no temporary file is left behind. The threads' stacks are guarded and kept."""
import json
import os
import re
import resource
import signal
import subprocess
import time
import unittest

from tool_test_support import (TOOL, ToolTestCase, become_with_threads, give_tree_to, make_tree, migrated,
                               read_tree, sanitizer_of_tool, tool_any_user_can_run, unused_uid, without_leak_check)

TREE = {"src/d%d/f%02d.cpp" % (i % 3, i): b"ZORBody a;\nint Alpha;\n" for i in range(30)}


@unittest.skipIf(sanitizer_of_tool() == "thread",
                 "ThreadSanitizer starts a thread of its own before main, which the limit refuses")
@unittest.skipUnless(os.geteuid() == 0,
                     "needs root, to run the tool as a user of its own whose thread count "
                     "RLIMIT_NPROC limits (root itself is not limited)")
class ThreadLimitTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.dir, TREE)
        self.uid = unused_uid()
        give_tree_to(self.dir, self.uid)

    def run_limited(self, threads, *args):
        return self.run_tool(*args, preexec_fn=become_with_threads(self.uid, threads), env=without_leak_check(),
                             tool=tool_any_user_can_run())

    def assertNoTemporaryFiles(self):
        for folder, _, names in os.walk(self.dir):
            self.assertEqual([n for n in names if ".zorkrn-" in n], [], folder)

    def test_without_any_thread_the_run_stops_with_a_message(self):
        # With one thread, -i gets a writer thread but no migration thread.
        for threads, args in ((0, ["-i", "-j", "4", "src"]), (1, ["-i", "-j", "4", "src"]),
                              (0, ["-o", "out", "src"]), (0, ["--check", "src"])):
            with self.subTest(threads=threads, args=args):
                result = self.run_limited(threads, *args)
                self.assertStatus(result, 3)
                self.assertIn(b"zorkrn-migrate: cannot start a thread: Resource temporarily unavailable; "
                              b"nothing was migrated\n", result.stderr)
                self.assertEqual(read_tree(self.path("src")), {k[4:]: v for k, v in TREE.items()})
                self.assertFalse(os.path.exists(self.path("out", "d0")))
                self.assertNoTemporaryFiles()

    def test_with_a_few_threads_the_run_goes_on_with_them(self):
        result = self.run_limited(3, "-i", "-j", "8", "src")
        self.assertStatus(result, 0)
        self.assertIn(b"zorkrn-migrate: could start only 3 of ", result.stderr)
        self.assertIn(b"30 files scanned, 30 changed", result.stderr)
        self.assertEqual(read_tree(self.path("src")), {k[4:]: migrated(v) for k, v in TREE.items()})
        self.assertNoTemporaryFiles()

    def test_one_job_whose_reader_cannot_start_reads_its_own_files(self):
        # A writer and the migration thread start; the reader (where the
        # machine has a core for it) or else the second writer cannot.
        result = self.run_limited(2, "-o", "out", "-j", "1", "src")
        self.assertStatus(result, 0)
        self.assertIn(b"zorkrn-migrate: could start only 2 of ", result.stderr)
        self.assertEqual(read_tree(self.path("out")), {k[4:]: migrated(v) for k, v in TREE.items()})
        self.assertNoTemporaryFiles()


class ThreadStackTest(ToolTestCase):
    """Each thread's stack is mapped once, with a guard page below it, and
    kept: no thread gives its stack back, and threads started after others
    have ended run on their stacks."""

    def test_stacks_are_guarded_and_kept_for_the_next_threads(self):
        make_tree(self.dir, TREE)
        log = self.path("trace")
        # With -o, the walk's helpers end before the migration and writer threads start.
        result, traces = self.run_tool_traced_by_thread(
            log, ["-ttt", "-e", "trace=clone,clone3,mmap,mprotect,munmap,madvise"],
            "-q", "-j", "4", "-o", "out", "src")
        self.assertStatus(result, 0)
        self.assertEqual(read_tree(self.path("out")), {k[4:]: migrated(v) for k, v in TREE.items()})
        calls = []  # (time, call)
        for trace in traces:
            calls += [(float(line.split(" ", 1)[0]), line.split(" ", 1)[1]) for line in trace]
        calls.sort()
        started = [call for _, call in calls if call.startswith(("clone(", "clone3(")) and "CLONE_THREAD" in call]
        # stacks: start -> end of the run's own (mapped writable; a sanitizer's
        # thread of its own comes on one the C library mapped, PROT_NONE first)
        stacks, guards, given_back = {}, set(), []
        for _, call in calls:
            mapped = re.match(r"mmap\(NULL, (\d+), PROT_READ\|PROT_WRITE, .*MAP_STACK.*\) = (0x[0-9a-f]+)$", call)
            guard = re.match(r"mprotect\((0x[0-9a-f]+), \d+, PROT_NONE\) = 0$", call)
            freed = re.match(r"(munmap|madvise)\((0x[0-9a-f]+), (\d+)", call)
            if mapped:
                start = int(mapped.group(2), 16)
                stacks[start] = start + int(mapped.group(1))
            elif guard:
                guards.add(int(guard.group(1), 16))
            elif freed:  # part of a stack mapped before it
                start, size = int(freed.group(2), 16), int(freed.group(3))
                if any(start < end and bottom < start + size for bottom, end in stacks.items()):
                    given_back.append(call)
        self.assertGreater(len(stacks), 1, calls)
        self.assertGreater(len(started), len(stacks))
        self.assertEqual(sorted(set(stacks) - guards), [])
        self.assertEqual(given_back, [])


class DefaultJobsTest(ToolTestCase):
    """The binary starts the threads its budget gives (the budget's table test
    covers the figures): without -j, one migration thread for each core it
    may run on (its CPU affinity, as taskset or a cpuset set it), not for
    each core of the machine; -o two thirds of them, two at least, and its
    writers beside them."""

    def threads_by_name(self, cores, *args):
        everywhere = os.sched_getaffinity(0)
        os.sched_setaffinity(0, cores)
        try:
            result, traces = self.run_tool_traced_by_thread(self.path("trace"), ["-e", "trace=prctl"], "-q", *args)
        finally:
            os.sched_setaffinity(0, everywhere)
        self.assertIn(result.returncode, (0, 1), result.stderr)
        names = {}
        for trace in traces:
            name = self.thread_name(trace)
            names[name] = names.get(name, 0) + 1
        return names

    def test_the_default_follows_the_cores_allowed(self):
        make_tree(self.dir, TREE)
        allowed = sorted(os.sched_getaffinity(0))
        if len(allowed) < 3:
            self.skipTest("needs three cores")
        cores = allowed[:3]
        self.assertEqual(self.threads_by_name(cores, "--check", "src").get("zorkrn-migrate"), 3)
        started = self.threads_by_name(cores, "-o", "out", "src")
        self.assertEqual((started.get("zorkrn-migrate"), started.get("zorkrn-write"), started.get("zorkrn-read")),
                         (2, 2, None))


class DescriptorLimitTest(ToolTestCase):
    """Each thread keeps a few folders and files open. Under a low soft limit
    of descriptors, the tool raises it as far as its threads may need (the
    hard limit allowing); under a low hard limit, its writers keep fewer
    folders open."""

    DEEP = {"src/a%d/b/c/d/e/f/f%02d.cpp" % (i % 9, i): b"ZORBody a;\n" for i in range(90)}

    def run_with_descriptors(self, soft, hard, *args):
        def apply():
            resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))
        return self.run_tool(*args, preexec_fn=apply)

    def test_many_jobs_under_low_descriptor_limits_write_every_output(self):
        make_tree(self.dir, self.DEEP)
        _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        expected = {name[4:]: migrated(text) for name, text in self.DEEP.items()}
        for soft, hard_limit in ((64, hard), (256, 256)):
            with self.subTest(soft=soft, hard=hard_limit):
                out = "out%d" % soft
                result = self.run_with_descriptors(soft, hard_limit, "-q", "-j", "64", "-o", out, "src")
                self.assertStatus(result, 0)
                self.assertEqual(read_tree(self.path(out)), expected)


class EndedBySignalTest(ToolTestCase):
    """A run ended by SIGTERM, SIGINT or SIGHUP removes the temporary files
    of the writes it was doing (SIGKILL cannot be caught: see test_kill)."""

    def test_a_signal_mid_run_leaves_no_temporary_file(self):
        old = {"d%d/f%04d.cpp" % (i % 10, i): b"ZORBody member;\nint Alpha;\n" * 200 for i in range(3000)}
        for signal_number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=signal_number):
                tree = self.path("tree%d" % signal_number)
                make_tree(tree, old)
                process = subprocess.Popen([TOOL, "-p", self.params, "-q", "-i", "-j", "4", tree],
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                first = os.path.join(tree, "d0/f0000.cpp")
                deadline = time.monotonic() + 20
                while time.monotonic() < deadline and open(first, "rb").read() == old["d0/f0000.cpp"]:
                    time.sleep(0.002)
                process.send_signal(signal_number)
                self.assertEqual(process.wait(timeout=20), -signal_number)
                now = read_tree(tree)
                self.assertEqual([name for name in now if ".zorkrn-" in name], [])
                changed = sum(1 for name, text in now.items() if text != old[name])
                self.assertEqual(sorted(now), sorted(old))
                for name, text in now.items():
                    self.assertIn(text, (old[name], migrated(old[name])), name)
                # The signal landed mid-run: some files new, some still old.
                self.assertGreater(changed, 0)
                self.assertLess(changed, len(old))


class BrokenPipeTest(ToolTestCase):
    """A reader that goes away (| head -1) ends the run by SIGPIPE, as it
    ends any program that writes to it, and the temporary files of the writes
    and of the report are removed first; with SIGPIPE ignored when the run
    begins, the failed write is reported (status 3) and the run goes on."""

    OLD = {"d%d/f%03d.cpp" % (i % 4, i): b"ZORBody member;\nint Alpha;\n" * 800 for i in range(300)}

    def run_into_closed_pipe(self, args, both_outputs, preexec_fn=None):
        reader, writer = os.pipe()
        os.close(reader)
        try:
            return subprocess.run([TOOL, "-p", self.params] + args, cwd=self.dir, stdout=writer,
                                  stderr=writer if both_outputs else subprocess.PIPE,
                                  preexec_fn=preexec_fn, timeout=60)
        finally:
            os.close(writer)

    def assertNothingLeftBehind(self):
        now = read_tree(self.dir)
        self.assertEqual([name for name in now if ".zorkrn-" in name], [])
        for name, text in self.OLD.items():
            self.assertIn(now["src/" + name], (text, migrated(text)), name)

    def test_a_closed_pipe_ends_the_run_and_leaves_no_temporary_file(self):
        for args, both_outputs in ((["-i", "-v", "--report", "r.json", "src"], True),
                                   (["--check", "--report", "r.json", "src"], False),
                                   (["--report", "r.json", "src"], False)):
            with self.subTest(args=args):
                make_tree(self.path("src"), self.OLD)
                result = self.run_into_closed_pipe(args, both_outputs)
                self.assertEqual(result.returncode, -signal.SIGPIPE, result.stderr)
                self.assertNothingLeftBehind()
                self.assertFalse(os.path.exists(self.path("r.json")))

    def test_with_sigpipe_ignored_the_failed_write_is_reported(self):
        make_tree(self.path("src"), self.OLD)
        result = self.run_into_closed_pipe(["--check", "--report", "r.json", "src"], False,
                                           preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
        self.assertEqual(result.returncode, 3, result.stderr)
        self.assertIn(b"zorkrn-migrate: cannot write standard output: Broken pipe\n", result.stderr)
        self.assertNothingLeftBehind()
        with open(self.path("r.json")) as report:
            self.assertEqual(json.load(report)["totals"]["files_changed"], len(self.OLD))


if __name__ == "__main__":
    unittest.main()
