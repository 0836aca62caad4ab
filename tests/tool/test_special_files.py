"""Only regular files are read, checked on the open file: a FIFO or a
device put in a file's place after the walk, a device named to --stdout and
a file too large for memory are reported, and the run goes on."""
import os
import platform
import stat
import subprocess
import time
import unittest

from tool_test_support import TOOL, SANITIZER_OPTIONS, ToolTestCase, make_tree, migrated

TREE = {"src/a.cpp": b"ZORBody a;\n", "src/b.cpp": b"ZORBody b;\n", "src/c.cpp": b"int Alpha;\n"}


def wait_until_reading_standard_input(process):
    """Returns once the tool's main thread waits in read(0, ...): it has
    then walked its PATHs and reads the --files-from list."""
    read_call = {"x86_64": "0 0x0 ", "aarch64": "63 0x0 "}.get(platform.machine())
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            with open("/proc/%d/syscall" % process.pid) as syscall:
                if read_call and syscall.read().startswith(read_call):
                    return
        except PermissionError:
            read_call = None  # cannot look: give the walk ample time instead
        except OSError:
            pass
        if not read_call:
            time.sleep(0.5)
            return
        time.sleep(0.01)
    raise AssertionError("the tool never read its list")


class SwappedAfterTheWalkTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.dir, TREE)

    def run_with_swap(self, mode, swap):
        """Runs the tool on src; once src is walked, swap() replaces
        src/b.cpp."""
        process = subprocess.Popen([TOOL, "-p", self.params, mode, "src", "--files-from", "-"],
                                   cwd=self.dir, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            wait_until_reading_standard_input(process)
            os.unlink(self.path("src/b.cpp"))
            swap(self.path("src/b.cpp"))
            stdout, stderr = process.communicate(input=b"", timeout=10)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        return process.returncode, stdout, stderr

    def check_swapped_file_is_skipped(self, swap):
        for mode in ("-i", "--check"):
            with self.subTest(mode=mode):
                if os.path.lexists(self.path("src/b.cpp")):  # the swap of the last round
                    os.unlink(self.path("src/b.cpp"))
                make_tree(self.dir, TREE)
                status, _, stderr = self.run_with_swap(mode, swap)
                self.assertIn(b"zorkrn-migrate: src/b.cpp is not a regular file; skipped\n", stderr)
                self.assertIn(b"2 files scanned", stderr)
                self.assertIn(b"1 skipped", stderr)
                self.assertEqual(status, 0 if mode == "-i" else 1, stderr)
                if mode == "-i":
                    # Not read_tree: src/b.cpp is a FIFO or a device now.
                    tree = {name: open(self.path("src", name), "rb").read() for name in ("a.cpp", "c.cpp")}
                    self.assertEqual(tree["a.cpp"], migrated(TREE["src/a.cpp"]))
                    self.assertEqual(tree["c.cpp"], migrated(TREE["src/c.cpp"]))

    def test_a_fifo_swapped_in_is_skipped_without_waiting(self):
        self.check_swapped_file_is_skipped(os.mkfifo)

    @unittest.skipUnless(os.geteuid() == 0, "only root can make a device node")
    def test_a_device_swapped_in_is_skipped_without_reading_it(self):
        zero = os.stat("/dev/zero").st_rdev
        self.check_swapped_file_is_skipped(lambda path: os.mknod(path, stat.S_IFCHR | 0o666, zero))


class UnreadableAsTextTest(ToolTestCase):
    def test_a_device_given_to_stdout_is_refused(self):
        for device in ("/dev/zero", "/dev/null"):
            with self.subTest(device=device):
                result = self.run_tool("--stdout", device)
                self.assertStatus(result, 3)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr,
                                 b"zorkrn-migrate: %s is not a regular file; skipped\n" % device.encode())

    def test_an_endless_stream_is_read_up_to_a_limit(self):
        for args, shown in ((["--stdout", "-"], b"-"), (["--check", "--files-from", "-"], b"standard input")):
            with self.subTest(args=args), open("/dev/zero", "rb") as zeros:
                result = self.run_tool(*args, stdin=zeros, input=None)
                self.assertStatus(result, 3)
                self.assertIn(b"zorkrn-migrate: cannot read %s: File too large\n" % shown, result.stderr)
                self.assertEqual(result.stdout, b"")

    def test_a_file_too_large_for_memory_is_reported_and_the_run_goes_on(self):
        overcommit = open("/proc/sys/vm/overcommit_memory").read().strip()
        if overcommit == "1":
            self.skipTest("the kernel grants any allocation (vm.overcommit_memory=1)")
        make_tree(self.dir, TREE)
        with open(self.path("src/b.cpp"), "wb") as huge:
            try:
                huge.truncate(1 << 43)  # 8 TiB, sparse: more than memory and swap
            except OSError as error:
                self.skipTest("cannot make an 8 TiB sparse file here: %s" % error)
        for args in (["-i", "src"], ["--stdout", "src/b.cpp"]):
            with self.subTest(args=args):
                result = self.run_tool(*args, env=dict(os.environ, **SANITIZER_OPTIONS))
                self.assertStatus(result, 3)
                self.assertIn(b"zorkrn-migrate: cannot read src/b.cpp: Cannot allocate memory\n",
                              result.stderr)
        self.assertEqual(open(self.path("src/a.cpp"), "rb").read(), migrated(TREE["src/a.cpp"]))
        self.assertEqual(os.stat(self.path("src/b.cpp")).st_size, 1 << 43)


if __name__ == "__main__":
    unittest.main()
