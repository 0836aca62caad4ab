"""-o at its edges: links inside the output folder, hard links to the
sources, failed writes over the outputs of an earlier run, clashes found
before anything is written, and files with several names."""
import os
import re
import resource
import shutil
import subprocess
import time
import unittest

from tool_test_support import (TOOL, ToolTestCase, library_folders_of_tool, make_tree, migrated, mtimes, read_tree,
                               sanitizer_of_tool)

TREE = {
    "src/a.cpp": b"ZORBody a;\n",
    "src/sub/b.cpp": b"ZORBody b;\n",
    "src/sub/c.h": b"int Alpha;\n",
}
SOURCES = {k[4:]: v for k, v in TREE.items()}
OUTPUTS = {k: migrated(v) for k, v in SOURCES.items()}


def limit_file_size(limit):
    def apply():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


class OutputFolderTestCase(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.dir, TREE)

    def assertSourcesUntouched(self):
        self.assertEqual(read_tree(self.path("src")), SOURCES)

    def assertNoTemporaryFiles(self, root):
        for folder, _, names in os.walk(root):
            self.assertEqual([n for n in names if ".zorkrn-" in n], [], folder)


class LinksInTheOutputFolderTest(OutputFolderTestCase):
    def test_a_link_on_the_way_is_refused_and_nothing_is_written(self):
        make_tree(self.dir, {"elsewhere/keep.txt": b"keep\n"})
        for target in ("../src/sub", "../elsewhere", self.path("elsewhere")):
            with self.subTest(link_to=target):
                shutil.rmtree(self.path("out"), ignore_errors=True)
                os.makedirs(self.path("out"))
                os.symlink(target, self.path("out/sub"))
                result = self.run_tool("-o", "out", "src")
                self.assertStatus(result, 2)
                self.assertIn(b"zorkrn-migrate: refusing to write src/sub/b.cpp to out/sub/b.cpp: "
                              b"out/sub is a symbolic link\n", result.stderr)
                self.assertSourcesUntouched()
                self.assertEqual(read_tree(self.path("elsewhere")), {"keep.txt": b"keep\n"})
                self.assertEqual(os.listdir(self.path("out")), ["sub"])

    def test_a_link_at_the_place_of_a_file_is_refused(self):
        os.makedirs(self.path("out"))
        os.symlink("../src/a.cpp", self.path("out/a.cpp"))
        result = self.run_tool("-o", "out", "src")
        self.assertStatus(result, 2)
        self.assertIn(b"refusing to write src/a.cpp to out/a.cpp: out/a.cpp is a symbolic link\n",
                      result.stderr)
        self.assertSourcesUntouched()

    def test_a_link_made_after_the_check_is_refused_when_written(self):
        # Once the first output is written, a large file keeps the run busy
        # while the link is made.
        big = b"ZORBody big;\n" * 1500000
        make_tree(self.dir, {"src/a_first.cpp": b"ZORBody first;\n", "src/m_big.cpp": big})
        process = subprocess.Popen([TOOL, "-p", self.params, "-j", "1", "-o", "out", "src"], cwd=self.dir,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 20
        while not os.path.exists(self.path("out/a_first.cpp")) and time.monotonic() < deadline:
            time.sleep(0.001)
        os.symlink("../src/sub", self.path("out/sub"))
        _, stderr = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 3, stderr)
        self.assertIn(b"zorkrn-migrate: cannot write out/sub/b.cpp: out/sub is a symbolic link\n", stderr)
        self.assertIn(b"zorkrn-migrate: cannot write out/sub/c.h: out/sub is a symbolic link\n", stderr)
        self.assertEqual(read_tree(self.path("src/sub")), {"b.cpp": TREE["src/sub/b.cpp"], "c.h": TREE["src/sub/c.h"]})
        self.assertEqual(read_tree(self.path("out"))["m_big.cpp"], migrated(big))

    def test_hard_links_to_the_sources_are_replaced_not_written_through(self):
        subprocess.run(["cp", "-al", "src", "out"], cwd=self.dir, check=True)
        result = self.run_tool("-o", "out", "src")
        self.assertStatus(result, 0)
        self.assertSourcesUntouched()
        self.assertEqual(read_tree(self.path("out")), OUTPUTS)

    def test_a_failed_write_through_a_hard_link_leaves_the_source_whole(self):
        big = b"ZORBody big;\n" + b"x" * 20000 + b"\n"
        make_tree(self.dir, {"src/a.cpp": big})
        subprocess.run(["cp", "-al", "src", "out"], cwd=self.dir, check=True)
        result = self.run_tool("-o", "out", "src", preexec_fn=limit_file_size(8192))
        self.assertStatus(result, 3)
        self.assertIn(b"zorkrn-migrate: cannot write out/a.cpp: File too large\n", result.stderr)
        self.assertEqual(read_tree(self.path("src"))["a.cpp"], big)
        self.assertEqual(read_tree(self.path("out"))["a.cpp"], big)  # the source's other name
        self.assertNoTemporaryFiles(self.path("out"))


class AtomicOutputTest(OutputFolderTestCase):
    def test_a_failed_write_leaves_the_earlier_output_whole(self):
        big = b"ZORBody big;\n" + b"y" * 20000 + b"\n"
        make_tree(self.dir, {"src/a.cpp": big})
        self.assertStatus(self.run_tool("-o", "out", "src"), 0)
        earlier = read_tree(self.path("out"))
        self.assertEqual(earlier["a.cpp"], migrated(big))
        make_tree(self.dir, {"src/a.cpp": big + b"ZOREdge more;\n"})
        result = self.run_tool("-o", "out", "src", preexec_fn=limit_file_size(8192))
        self.assertStatus(result, 3)
        self.assertIn(b"zorkrn-migrate: cannot write out/a.cpp: File too large\n", result.stderr)
        self.assertEqual(read_tree(self.path("out")), earlier)
        self.assertNoTemporaryFiles(self.path("out"))

    def test_clashes_are_found_before_anything_is_written(self):
        cases = [
            ({"out/a.cpp/x.txt": b"x\n"}, b"refusing to write src/a.cpp to out/a.cpp: out/a.cpp is a folder\n"),
            ({"out/sub": b"a file\n"}, b"refusing to write src/sub/b.cpp to out/sub/b.cpp: out/sub is not a folder\n"),
        ]
        for existing, message in cases:
            with self.subTest(existing=existing):
                shutil.rmtree(self.path("out"), ignore_errors=True)
                make_tree(self.dir, existing)
                before = read_tree(self.path("out"))
                result = self.run_tool("-o", "out", "src")
                self.assertStatus(result, 2)
                self.assertIn(message, result.stderr)
                self.assertEqual(read_tree(self.path("out")), before)  # a.cpp is not written either

    def test_a_file_where_another_needs_a_folder_is_a_clash(self):
        make_tree(self.dir, {"one/x.cpp": b"ZORBody x;\n", "two/x.cpp/y.cpp": b"ZORBody y;\n"})
        result = self.run_tool("-o", "out", "one", "two")
        self.assertStatus(result, 2)
        self.assertIn(b"one/x.cpp and two/x.cpp/y.cpp cannot both be written: "
                      b"out/x.cpp would be both a file and a folder\n", result.stderr)
        self.assertFalse(os.path.exists(self.path("out")))

    def test_outputs_of_an_earlier_run_are_replaced(self):
        self.assertStatus(self.run_tool("-o", "out", "src"), 0)
        make_tree(self.dir, {"src/a.cpp": b"ZOREdge changed;\n"})
        result = self.run_tool("-o", "out", "src")
        self.assertStatus(result, 0)
        self.assertEqual(read_tree(self.path("out"))["a.cpp"], b"ZORKRNEdge changed;\n")
        self.assertNoTemporaryFiles(self.path("out"))


class WithoutUnnamedFilesTest(OutputFolderTestCase):
    """New outputs are made without a name and linked in by their descriptor
    (through /proc where the kernel refuses that); with no /proc they are
    still written whole."""

    def test_new_outputs_are_written_without_proc(self):
        if os.geteuid() != 0 or shutil.which("unshare") is None:
            self.skipTest("needs root and unshare to hide /proc from one run")
        # A chroot or an unprivileged container refuses a mount namespace
        # ("cannot change root filesystem propagation").
        probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if probe.returncode != 0:
            self.skipTest("no mount namespace here: %s" % probe.stderr.decode(errors="replace").strip())
        if sanitizer_of_tool() == "address":
            # It reads its options from /proc too, so nothing turns it off.
            self.skipTest("LeakSanitizer cannot list the threads it stops at exit without /proc")
        hidden = "mount -t tmpfs none /proc && exec \"$@\""
        # Without /proc the loader cannot resolve the tool's $ORIGIN RUNPATH.
        env = dict(os.environ, LD_LIBRARY_PATH=library_folders_of_tool())
        result = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c", hidden, "sh",
                                 TOOL, "-p", self.params, "-o", "out", "src"],
                                cwd=self.dir, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if b"unshare failed" in result.stderr or b"mount:" in result.stderr:
            self.skipTest("cannot hide /proc here: %s" % result.stderr.decode(errors="replace"))
        self.assertStatus(result, 0)
        self.assertEqual(read_tree(self.path("out")), OUTPUTS)
        self.assertNoTemporaryFiles(self.path("out"))
        self.assertSourcesUntouched()


class SameOutputsTest(OutputFolderTestCase):
    """A run over an earlier run's outputs leaves an output alone that already
    is the file it would write (bytes, permission bits, owner, one name), so
    its times stay and a build does not redo what depends on it; any other
    output is written again."""

    def test_only_outputs_that_differ_are_written_again(self):
        self.assertStatus(self.run_tool("-o", "out", "src"), 0)
        umask = os.umask(0)
        os.umask(umask)
        written_bits = os.stat(self.path("src/sub/b.cpp")).st_mode & 0o777 & ~umask
        os.chmod(self.path("out/sub/b.cpp"), written_bits ^ 0o100)
        os.link(self.path("out/sub/c.h"), self.path("second-name.h"))
        with open(self.path("out/a.cpp"), "r+b") as output:
            output.write(b"#")  # other bytes of the same length
        before = {name: os.stat(self.path("out", name)) for name in OUTPUTS}
        self.assertStatus(self.run_tool("-o", "out", "src"), 0)
        self.assertEqual(read_tree(self.path("out")), OUTPUTS)
        after = {name: os.stat(self.path("out", name)) for name in OUTPUTS}
        # Other bytes, other bits, a second name: each written again.
        for name in OUTPUTS:
            with self.subTest(output=name):
                self.assertNotEqual(after[name].st_ino, before[name].st_ino)
        self.assertEqual(after["sub/b.cpp"].st_mode & 0o777, written_bits)
        self.assertEqual(os.stat(self.path("second-name.h")).st_ino, before["sub/c.h"].st_ino)
        # Now each output is what a run writes: a third run leaves all of them.
        self.assertStatus(self.run_tool("-o", "out", "src"), 0)
        for name in OUTPUTS:
            with self.subTest(output=name):
                self.assertEqual(os.stat(self.path("out", name)).st_ino, after[name].st_ino)
                self.assertEqual(os.stat(self.path("out", name)).st_mtime_ns, after[name].st_mtime_ns)
        self.assertNoTemporaryFiles(self.path("out"))


class OutputsMadeByTheMigrationThreadTest(ToolTestCase):
    """When the writers fall behind, a migration thread makes a new output's
    unnamed file and writes it, and a writer only names it. strace holds
    each naming up, so that the writers fall behind the job; the trace shows
    which thread made each file."""

    def test_outputs_made_by_either_thread_land_whole(self):
        tree = {"src/d%02d/f%03d.cpp" % (i % 10, i): b"ZORBody v%d;\n" % i for i in range(300)}
        make_tree(self.dir, tree)
        log = self.path("trace.log")
        result = self.run_tool_traced(log, ["-e", "trace=openat,linkat", "-e", "inject=linkat:delay_exit=2000"],
                                      "-q", "-j", "1", "-o", "out", "src")
        self.assertStatus(result, 0)
        self.assertEqual(read_tree(self.path("out")), {k[4:]: migrated(v) for k, v in tree.items()})
        makers, namers = set(), set()
        with open(log) as trace:
            for line in trace:
                if "O_TMPFILE" in line:
                    makers.add(line.split()[0])
                elif "linkat(" in line:
                    namers.add(line.split()[0])
        self.assertLessEqual(len(namers), 2, namers)  # the two writers of one job, not the migration thread
        if not makers - namers:
            self.skipTest("the writer kept up with the migration in this run")


class ReadAheadTest(ToolTestCase):
    """With one job and a core to spare beside the migration thread and the
    two writers, the files are read on a thread of their own, ahead of the
    migration thread; without that core the migration thread reads them
    itself. Either way every output lands whole."""

    TREE = {"src/d%d/f%03d.cpp" % (i % 4, i): b"ZORBody v%d;\nint Alpha;\n" % i for i in range(120)}
    SOURCE_OPEN = re.compile(r'openat\(AT_FDCWD, "src/d\d/f\d+\.cpp", O_RDONLY')

    def sources_opened_by_thread(self, cores):
        """The number of sources each named thread opened, in a run on cores."""
        shutil.rmtree(self.path("out"), ignore_errors=True)
        everywhere = os.sched_getaffinity(0)
        os.sched_setaffinity(0, cores)
        try:
            result, traces = self.run_tool_traced_by_thread(
                self.path("trace"), ["-e", "trace=prctl,openat"], "-q", "-j", "1", "-o", "out", "src")
        finally:
            os.sched_setaffinity(0, everywhere)
        self.assertStatus(result, 0)
        self.assertEqual(read_tree(self.path("out")), {k[4:]: migrated(v) for k, v in self.TREE.items()})
        opened = {}
        for trace in traces:
            name = self.thread_name(trace) or "main"
            opened[name] = opened.get(name, 0) + sum(1 for line in trace if self.SOURCE_OPEN.search(line))
        return opened

    def test_a_reader_reads_ahead_of_one_job_with_a_core_to_spare(self):
        cores = sorted(os.sched_getaffinity(0))
        if len(cores) < 4:
            self.skipTest("needs four cores")
        make_tree(self.dir, self.TREE)
        opened = self.sources_opened_by_thread(cores)
        self.assertEqual(opened.get("zorkrn-read"), len(self.TREE), opened)
        self.assertEqual(opened.get("zorkrn-migrate"), 0, opened)

    def test_the_migration_thread_reads_its_files_without_that_core(self):
        cores = sorted(os.sched_getaffinity(0))
        if len(cores) < 2:
            self.skipTest("needs two cores")
        make_tree(self.dir, self.TREE)
        opened = self.sources_opened_by_thread(cores[:2])
        self.assertNotIn("zorkrn-read", opened)
        self.assertEqual(opened.get("zorkrn-migrate"), len(self.TREE), opened)


class WaysThroughTheTreeTest(ToolTestCase):
    """A writer keeps the folders on the way to its last output open and opens
    only where the next output's way parts from it: down, up, across and back
    to the top, every output lands at its own place."""

    def test_outputs_at_every_depth_land_in_their_own_folders(self):
        names = ["a/b/c/d/deep.cpp", "a/b/c/mid.cpp", "a/b/c2/side.cpp", "a/b/up.cpp", "a/x.cpp",
                 "a2/b/c/other.cpp", "a2/top.cpp", "root.cpp", "z/b/c/d/e/far.cpp"]
        tree = {"src/" + name: b"ZORBody %s;\n" % name.encode() for name in names}
        make_tree(self.dir, tree)
        for jobs in ("1", "4"):
            with self.subTest(jobs=jobs):
                out = "out" + jobs
                self.assertStatus(self.run_tool("-q", "-j", jobs, "-o", out, "src"), 0)
                self.assertEqual(read_tree(self.path(out)), {name: migrated(tree["src/" + name]) for name in names})


class LinkingRefusedTest(OutputFolderTestCase):
    """A kernel that refuses to link a descriptor itself (AT_EMPTY_PATH without
    a capability): the run links through /proc once it has been refused.
    strace counts the calls of each thread, so the first link of every writer
    is refused: the first writer's by descriptor, a later one's maybe through
    /proc already, and that output then goes through a temporary file."""

    def test_a_refused_link_falls_back_to_proc(self):
        for error in ("ENOENT", "EPERM"):
            with self.subTest(error=error):
                shutil.rmtree(self.path("out"), ignore_errors=True)
                result, traces = self.run_tool_traced_by_thread(
                    self.path("trace-" + error),
                    ["-e", "trace=linkat,rename,renameat,renameat2", "-e",
                     "inject=linkat:error=%s:when=1" % error],
                    "-j", "1", "-o", "out", "src")
                self.assertStatus(result, 0)
                self.assertEqual(read_tree(self.path("out")), OUTPUTS)
                self.assertNoTemporaryFiles(self.path("out"))
                links = [[line for line in trace if line.startswith("linkat(")] for trace in traces]
                links = [calls for calls in links if calls]
                renames = [line for trace in traces for line in trace
                           if line.startswith(("rename(", "renameat(", "renameat2(")) and ".zorkrn-" in line]
                by_descriptor = [calls[0] for calls in links if "AT_EMPTY_PATH" in calls[0]]
                self.assertTrue(by_descriptor, links)
                for calls in links:
                    self.assertIn("(INJECTED)", calls[0])
                    # Refused once, a thread never links by descriptor again.
                    later = calls[1:]
                    self.assertEqual([call for call in later if "/proc/self/fd/" not in call or
                                      not call.endswith(" = 0")], [], calls)
                # Each output named once: linked through /proc or renamed.
                linked = sum(len(calls) - 1 for calls in links)
                self.assertEqual(linked + len(renames), len(OUTPUTS), (links, renames))

    def test_outputs_that_cannot_be_linked_go_through_a_temporary_file(self):
        log = self.path("trace.log")
        # Every link refused, by descriptor and through /proc alike.
        result = self.run_tool_traced(
            log, ["-e", "trace=linkat,rename,renameat,renameat2", "-e", "inject=linkat:error=EPERM"],
            "-j", "1", "-o", "out", "src")
        self.assertStatus(result, 0)
        self.assertEqual(read_tree(self.path("out")), OUTPUTS)
        self.assertNoTemporaryFiles(self.path("out"))
        with open(log) as trace:
            renames = [line for line in trace if "rename" in line and ".zorkrn-" in line and "resumed" not in line]
        self.assertEqual(len(renames), len(OUTPUTS), renames)


class FullDiskTest(OutputFolderTestCase):
    """A full disk, on a small tmpfs where the machine lets the test mount one."""

    def setUp(self):
        super().setUp()
        self.disk = self.path("disk")
        os.makedirs(self.disk)
        if os.geteuid() != 0:
            self.skipTest("needs root to mount a small tmpfs (the file size limit tests cover the rest)")
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "zorkrn-test", self.disk],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if mounted.returncode != 0:
            self.skipTest("cannot mount a tmpfs here: %s" % mounted.stderr.decode(errors="replace"))
        self.addCleanup(subprocess.run, ["umount", "-l", self.disk])

    def fill_disk(self):
        filler = os.open(os.path.join(self.disk, "filler"), os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            while os.write(filler, b"f" * 4096) > 0:
                pass
        except OSError:
            pass
        finally:
            os.close(filler)

    def test_a_full_disk_leaves_every_file_whole(self):
        big = b"ZORBody big;\n" + b"z" * 60000 + b"\n"
        make_tree(self.dir, {"src/a.cpp": big})
        out = os.path.join(self.disk, "out")
        make_tree(self.disk, {"inplace/a.cpp": big, "inplace/b.cpp": big})
        self.assertStatus(self.run_tool("-o", out, "src"), 0)
        earlier = read_tree(out)
        make_tree(self.dir, {"src/a.cpp": big + b"ZOREdge more;\n"})
        self.fill_disk()
        for args, tree, before in ((["-o", out, "src"], out, earlier),
                                   (["-i", os.path.join(self.disk, "inplace")], os.path.join(self.disk, "inplace"),
                                    {"a.cpp": big, "b.cpp": big})):
            with self.subTest(mode=args[0]):
                result = self.run_tool(*args)
                self.assertStatus(result, 3)
                self.assertIn(b"No space left on device\n", result.stderr)
                self.assertEqual(read_tree(tree), before)
                self.assertNoTemporaryFiles(tree)

    def test_a_full_disk_leaves_no_part_of_a_new_output(self):
        make_tree(self.dir, {"src/a.cpp": b"ZORBody big;\n" + b"z" * 60000 + b"\n"})
        out = os.path.join(self.disk, "new-out")
        self.fill_disk()
        result = self.run_tool("-o", out, "src")
        self.assertStatus(result, 3)
        self.assertIn(b"No space left on device\n", result.stderr)
        self.assertEqual(read_tree(out) if os.path.isdir(out) else {}, {})


class EveryNameTest(OutputFolderTestCase):
    def test_each_name_of_a_hard_linked_file_appears_in_the_output(self):
        os.link(self.path("src/a.cpp"), self.path("src/sub/also_a.cpp"))
        result = self.run_tool("-o", "out", "src")
        self.assertStatus(result, 0)
        expected = dict(OUTPUTS, **{"sub/also_a.cpp": OUTPUTS["a.cpp"]})
        self.assertEqual(read_tree(self.path("out")), expected)
        self.assertNotEqual(os.stat(self.path("out/a.cpp")).st_ino,
                            os.stat(self.path("src/a.cpp")).st_ino)

    def test_a_name_reached_twice_is_written_once(self):
        os.link(self.path("src/a.cpp"), self.path("src/sub/also_a.cpp"))
        result = self.run_tool("-o", "out", "src", "./src/", "--files-from", "-",
                               input=b"src/a.cpp\nsrc/sub/also_a.cpp\n")
        self.assertStatus(result, 0)
        self.assertEqual(read_tree(self.path("out")),
                         dict(OUTPUTS, **{"sub/also_a.cpp": OUTPUTS["a.cpp"],
                                          "src/a.cpp": OUTPUTS["a.cpp"],
                                          "src/sub/also_a.cpp": OUTPUTS["a.cpp"]}))


if __name__ == "__main__":
    unittest.main()
