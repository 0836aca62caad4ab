"""Helpers of the end-to-end tests of zorkrn-migrate: fixture trees in a
temporary folder and runs of the built program."""
import atexit
import glob
import json
import os
import re
import resource
import shutil
import subprocess
import tempfile
import unittest

TOOL = os.environ.get("ZORKRN_MIGRATE", "zorkrn-migrate")
SOURCE_DIR = os.environ.get("ZORKRN_SOURCE_DIR",
                            os.path.join(os.path.dirname(__file__), "..", ".."))

# A sanitized build reports a failed allocation as an error and stops,
# unless it is told to hand the failure to the program.
SANITIZER_OPTIONS = {"ASAN_OPTIONS": "allocator_may_return_null=1",
                     "TSAN_OPTIONS": "allocator_may_return_null=1"}


def sanitizer_of_tool():
    """"address", "thread" or None: the sanitizer the tool was built with."""
    try:
        with open(shutil.which(TOOL) or TOOL, "rb") as binary:
            image = binary.read()
    except OSError:
        return None
    if b"__tsan_init" in image:
        return "thread"
    if b"__asan_init" in image:
        return "address"
    return None


def library_folders_of_tool():
    """The folders of the shared libraries the tool loads, as a
    LD_LIBRARY_PATH: for a run where its RUNPATH ($ORIGIN/../lib) does not
    lead to them (a copy elsewhere, a run without /proc to resolve $ORIGIN)."""
    folders = []
    for _, path in loaded_libraries(shutil.which(TOOL) or TOOL):
        folder = os.path.dirname(path)
        if path != "not found" and folder not in folders:
            folders.append(folder)
    return ":".join(folders)


_TOOL_FOR_ANY_USER = []


def tool_any_user_can_run():
    """The tool as a user of its own runs it: the build may lie below a home
    folder that no other user may enter (mode 700), so this is a copy of it
    in a folder of mode 755, removed at exit. Its libraries from the build
    and the git module lie beside it as in the build (bin/, lib/), where its
    RUNPATH ($ORIGIN/../lib) finds them; the copy is checked to load them
    from there."""
    if _TOOL_FOR_ANY_USER:
        return _TOOL_FOR_ANY_USER[0]
    tool = os.path.realpath(shutil.which(TOOL) or TOOL)
    build_lib = os.path.join(os.path.dirname(os.path.dirname(tool)), "lib")
    root = tempfile.mkdtemp(prefix="zorkrn-migrate-tool-")
    atexit.register(shutil.rmtree, root, True)
    os.chmod(root, 0o755)
    for folder in ("bin", "lib"):
        os.mkdir(os.path.join(root, folder), 0o755)
    copy = os.path.join(root, "bin", os.path.basename(tool))
    shutil.copy2(tool, copy)
    for name, path in loaded_libraries(tool):
        if path.startswith(build_lib + os.sep):
            shutil.copy2(path, os.path.join(root, "lib", name))
    module_folder = os.path.join(build_lib, "zorkrn-migrate")
    if os.path.isdir(module_folder):
        shutil.copytree(module_folder, os.path.join(root, "lib", "zorkrn-migrate"))
    for name, path in loaded_libraries(copy):
        if path.startswith(build_lib + os.sep) or path == "not found":
            raise AssertionError("the copy of the tool in %s loads %s from %s: its RUNPATH does not lead "
                                 "to the lib folder beside it" % (root, name, path))
    _TOOL_FOR_ANY_USER.append(copy)
    return copy


def loaded_libraries(program):
    """(name, path) of each shared library that program loads, as ldd finds
    them, the path resolved ("not found" for one it cannot find)."""
    listing = subprocess.run(["ldd", program], stdout=subprocess.PIPE, check=True,
                             universal_newlines=True).stdout
    libraries = []
    for line in listing.splitlines():
        if " => " in line:
            name, found = line.strip().split(" => ", 1)
            path = found.split(" (")[0].strip()
            libraries.append((name, path if path == "not found" else os.path.realpath(path)))
    return libraries


def unused_uid():
    """A user id that no process uses, so a limit on its threads counts the
    tool's alone."""
    used = set()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/status" % pid) as status:
                for line in status:
                    if line.startswith("Uid:"):
                        used.update(int(field) for field in line.split()[1:])
        except OSError:
            pass
    uid = 61000 + os.getpid() % 3000
    while uid in used:
        uid += 1
    return uid


def give_tree_to(root, uid):
    """Makes uid (and the group of that number) the owner of root and of
    everything under it."""
    for folder, _, names in os.walk(root):
        os.chown(folder, uid, uid)
        for name in names:
            os.chown(os.path.join(folder, name), uid, uid)


def become(uid):
    """For preexec_fn: the child drops root and runs as uid alone."""
    os.setgroups([])
    os.setgid(uid)
    os.setuid(uid)


def become_with_threads(uid, threads):
    """For preexec_fn: the child runs as uid, limited to 1 + threads threads
    (the limit counts the user's threads, the main thread included)."""
    def become_limited_user():
        resource.setrlimit(resource.RLIMIT_NPROC, (1 + threads, 1 + threads))
        become(uid)
    return become_limited_user


def without_leak_check():
    """The environment for a run with few threads: LeakSanitizer needs a
    thread of its own at exit."""
    return dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")


# Letters and words of the fixtures, with what they become.
PARAMS = b"""// fixture tables
[interfaced]
ZORBody Public
[renamed]
ZOREdge Public
[subst]
Alpha Omega
"""
RENAMES = [(b"ZORBody", b"ZORIKRNBody"), (b"ZOREdge", b"ZORKRNEdge"), (b"Alpha", b"Omega")]


def load_schema():
    """The JSON Schema of --report."""
    with open(os.path.join(SOURCE_DIR, "docs", "report.schema.json")) as file:
        return json.load(file)


def migrated(text):
    """What the fixture tables make of a text that holds the fixture words
    only as whole words."""
    for old, new in RENAMES:
        text = text.replace(old, new)
    return text


def make_tree(root, files):
    """Writes files (relative path -> bytes) under root."""
    for relative, content in files.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(content)


def read_tree(root):
    """Relative path -> bytes of every file under root."""
    tree = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as file:
                tree[os.path.relpath(path, root)] = file.read()
    return tree


def mtimes(root):
    return {relative: os.stat(os.path.join(root, relative)).st_mtime_ns
            for relative in read_tree(root)}


class ToolTestCase(unittest.TestCase):
    """Each test gets a fresh folder with the fixture parameter file."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zorkrn-migrate-test-")
        self.addCleanup(self._remove_dir)
        self.params = os.path.join(self.dir, "fixture.par")
        with open(self.params, "wb") as file:
            file.write(PARAMS)

    def _remove_dir(self):
        for folder, subfolders, names in os.walk(self.dir):
            for name in subfolders + names:
                path = os.path.join(folder, name)
                if not os.path.islink(path):
                    os.chmod(path, 0o755)
        shutil.rmtree(self.dir)

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def run_tool(self, *args, cwd=None, input=None, params=True, stdout=subprocess.PIPE, tool=TOOL, **kwargs):
        command = [tool] + (["-p", self.params] if params else []) + list(args)
        return subprocess.run(command, cwd=cwd or self.dir, input=input,
                              stdout=stdout, stderr=subprocess.PIPE,
                              timeout=60, **kwargs)

    def run_tool_traced(self, log, strace_options, *args):
        """run_tool under strace -f, its trace in log; skips the test where
        strace is missing. LeakSanitizer cannot stop the threads of a traced
        process."""
        if shutil.which("strace") is None:
            self.skipTest("needs strace")
        command = ["strace", "-f", "-qq", "-o", log] + list(strace_options) + [TOOL, "-p", self.params]
        return subprocess.run(command + list(args), cwd=self.dir, env=without_leak_check(),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)

    def run_tool_traced_by_thread(self, log, strace_options, *args):
        """run_tool_traced with one trace for each thread (strace -ff), so
        that no call's line is split by another thread's. Gives the result
        and the lines of each thread's trace; the traces of an earlier run
        under the same log name are removed first."""
        for stale in glob.glob(log + ".*"):
            os.remove(stale)
        result = self.run_tool_traced(log, ["-ff"] + list(strace_options), *args)
        traces = []
        for name in sorted(glob.glob(log + ".*")):
            with open(name) as trace:
                traces.append(trace.read().splitlines())
        return result, traces

    @staticmethod
    def thread_name(trace):
        """The name a thread of the tool gave itself in its trace (traced with
        prctl), or None."""
        for line in trace:
            named = re.search(r'prctl\(PR_SET_NAME, "([^"]+)"', line)
            if named:
                return named.group(1)
        return None

    def assertStatus(self, result, status):
        self.assertEqual(result.returncode, status,
                         "stdout:\n%s\nstderr:\n%s" % (result.stdout.decode(errors="replace"),
                                                       result.stderr.decode(errors="replace")))
