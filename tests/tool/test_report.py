"""--report at the edges: what stands at its path (a file, a link, a pipe, a
device, standard output) is written as it should be and never replaced by
what it is not; paths that are sources, parameter files or folders are
refused before anything is read; names that are not UTF-8 come out whole;
a signal leaves no temporary report behind."""
import json
import os
import signal
import stat
import subprocess
import threading
import time
import unittest

import jsonschema

from tool_test_support import (TOOL, ToolTestCase, become, give_tree_to, load_schema, make_tree, read_tree,
                               tool_any_user_can_run, unused_uid)

TREE = {"src/a.cpp": b"ZORBody x;\n", "src/b.cpp": b"int b;\n"}


def leftovers(root):
    """The temporary files of the tool under root."""
    return [os.path.join(folder, name) for folder, _, names in os.walk(root)
            for name in names if ".zorkrn-" in name]


class ReportTestCase(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.dir, TREE)

    def assertReport(self, text, files_scanned=2):
        report = json.loads(text)
        jsonschema.validate(report, load_schema())
        self.assertEqual(report["totals"]["files_scanned"], files_scanned)
        return report

    def assertSourcesUnchanged(self):
        self.assertEqual(read_tree(self.path("src")), {"a.cpp": TREE["src/a.cpp"], "b.cpp": TREE["src/b.cpp"]})
        self.assertEqual(leftovers(self.dir), [])


class ReportPlaceTest(ReportTestCase):
    """What stands at the report's path decides how it is written."""

    def test_files_and_links_to_files_are_replaced_whole(self):
        os.symlink("target.json", self.path("link.json"))
        os.symlink("link.json", self.path("link2.json"))
        for name in ("old.json", "target.json"):
            with open(self.path(name), "w") as file:
                file.write("old")
            os.chmod(self.path(name), 0o640)
        os.link(self.path("old.json"), self.path("hard.json"))
        # (path given, file that gets the report, link left as a link)
        cases = [("new.json", "new.json", None), ("old.json", "old.json", None),
                 ("link.json", "target.json", "link.json"), ("link2.json", "target.json", "link2.json")]
        for given, written, link in cases:
            with self.subTest(given=given):
                before = os.lstat(self.path(written)).st_ino if os.path.exists(self.path(written)) else None
                result = self.run_tool("--check", "--report", given, "src")
                self.assertStatus(result, 1)
                with open(self.path(written)) as file:
                    self.assertReport(file.read())
                self.assertNotEqual(os.lstat(self.path(written)).st_ino, before)  # renamed over it
                if before is not None:
                    self.assertEqual(stat.S_IMODE(os.stat(self.path(written)).st_mode), 0o640)
                if link:
                    self.assertTrue(os.path.islink(self.path(link)))
                self.assertSourcesUnchanged()
        # The other name of the replaced file keeps the old text.
        with open(self.path("hard.json")) as file:
            self.assertEqual(file.read(), "old")

    def test_streams_are_written_and_stay_what_they_are(self):
        os.mkfifo(self.path("fifo"))
        received = []

        def read_fifo():
            with open(self.path("fifo"), "rb") as fifo:
                received.append(fifo.read())

        reader = threading.Thread(target=read_fifo, daemon=True)
        reader.start()
        result = self.run_tool("--check", "--report", "fifo", "src")
        reader.join(timeout=30)
        self.assertStatus(result, 1)
        self.assertReport(received[0])
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.path("fifo")).st_mode))
        # /dev/null, and standard output by its names: a pipe here.
        for given in ("/dev/null", "-", "/dev/stdout", "/dev/fd/1"):
            with self.subTest(given=given):
                result = self.run_tool("-i", "--report", given, "src")
                self.assertStatus(result, 0)
                if given != "/dev/null":
                    self.assertReport(result.stdout)
                self.assertEqual(read_tree(self.path("src"))["a.cpp"], b"ZORIKRNBody x;\n")
                make_tree(self.dir, TREE)
        self.assertTrue(stat.S_ISCHR(os.lstat("/dev/null").st_mode))
        self.assertTrue(os.path.islink("/dev/stdout"))

    def test_standard_output_into_a_file_gets_the_report_where_it_stands(self):
        with open(self.path("out.txt"), "wb") as out:
            out.write(b"before\n")
            out.flush()
            result = self.run_tool("-i", "--report", "/dev/stdout", "src", stdout=out)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.path("out.txt"), "rb") as file:
            text = file.read()
        self.assertTrue(text.startswith(b"before\n"))
        self.assertReport(text[len(b"before\n"):])

    def test_a_pipe_of_the_caller_as_another_user(self):
        """A report handed to a program through a pipe (what >(jq .) names),
        or to standard output, by a user who may not make files in /dev."""
        uid = unused_uid()
        give_tree_to(self.dir, uid)
        read_end, write_end = os.pipe()
        for given in ("/dev/fd/%d" % write_end, "/dev/stdout"):
            with self.subTest(given=given):
                result = self.run_tool("-i", "--report", given, "src", pass_fds=(write_end,),
                                       preexec_fn=lambda: become(uid), tool=tool_any_user_can_run())
                self.assertStatus(result, 0)
                make_tree(self.dir, TREE)
                give_tree_to(self.dir, uid)
        os.close(write_end)
        with os.fdopen(read_end, "rb") as pipe:
            self.assertReport(pipe.read())
        self.assertReport(result.stdout)

    def test_failures_give_status_3_with_the_reason_and_replace_nothing(self):
        os.symlink("nowhere.json", self.path("dangling.json"))
        with open(self.path("readonly.json"), "w") as file:
            file.write("kept")
        os.chmod(self.path("readonly.json"), 0o444)
        # A link that another user made in a shared sticky folder is not
        # followed, as the system itself would not (fs.protected_symlinks).
        os.mkdir(self.path("shared"))
        os.chmod(self.path("shared"), 0o1777)
        os.symlink("../victim.json", self.path("shared", "planted.json"))
        os.lchown(self.path("shared", "planted.json"), unused_uid() + 1, unused_uid() + 1)
        with open(self.path("victim.json"), "w") as file:
            file.write("kept")
        cases = [("/dev/full", "No space left on device"), ("dangling.json", "No such file or directory"),
                 ("readonly.json", "Permission denied"), ("shared/planted.json", "Permission denied"),
                 ("no-folder/r.json", "No such file or directory")]
        for given, reason in cases:
            with self.subTest(given=given):
                result = self.run_tool("--check", "--report", given, "src")
                self.assertStatus(result, 3)
                self.assertIn(b"cannot write %s: %s" % (given.encode(), reason.encode()), result.stderr)
                self.assertSourcesUnchanged()
        self.assertTrue(stat.S_ISCHR(os.lstat("/dev/full").st_mode))
        self.assertEqual(os.readlink(self.path("dangling.json")), "nowhere.json")
        self.assertFalse(os.path.exists(self.path("nowhere.json")))
        for name in ("readonly.json", "victim.json"):
            with open(self.path(name)) as file:
                self.assertEqual(file.read(), "kept")


class ReportRefusalTest(ReportTestCase):
    """Paths the report may never be written to: a usage error (status 2)
    before any parameter file or source is read."""

    def test_refused_paths(self):
        os.symlink("src/b.cpp", self.path("to-b.cpp"))
        for name, lines in (("list.txt", "src/a.cpp\n"), ("files.txt", "src/a.cpp\nsrc/b.cpp\n"),
                            ("folders.txt", "src\n")):
            with open(self.path(name), "w") as file:
                file.write(lines)
        params = self.params
        cases = [
            (["-i", "--report", "src/b.cpp", "src"],
             "the report src/b.cpp lies inside the source folder src and has a source's extension"),
            (["-i", "--report", "src/new.cpp", "src"],
             "the report src/new.cpp lies inside the source folder src and has a source's extension"),
            (["-i", "--report", "src/b.cpp", "src/b.cpp"], "the report src/b.cpp is the source src/b.cpp"),
            (["-i", "--report", "to-b.cpp", "src"],
             "the report to-b.cpp lies inside the source folder src and has a source's extension"),
            (["-o", "out", "--report", "out/x.h", "src"],
             "the report out/x.h lies inside the output folder out and has a source's extension"),
            (["-i", "--report", params, "src"], "the report %s is the parameter file %s" % (params, params)),
            (["--report", "./fixture.par", "src"], "the report ./fixture.par is the parameter file " + params),
            (["-i", "--report", "list.txt", "--files-from", "list.txt"],
             "the report list.txt is the --files-from list"),
            # Lines of the list, read before any file is.
            (["-i", "--report", "src/b.cpp", "--files-from", "files.txt"],
             "the report src/b.cpp is the source src/b.cpp"),
            (["-o", "out", "--report", "src/b.cpp", "--files-from", "folders.txt"],
             "the report src/b.cpp lies inside the source folder src and has a source's extension"),
            (["-i", "--report", "src", "src"], "the report src is a folder"),
            (["-i", "--report", ".", "src"], "the report . is a folder"),
            (["-i", "--report", "new/", "src"], "the report new/ names a folder (it ends in /)"),
            (["-i", "--report", "", "src"], "--report: wants a FILE, not ''"),
            (["--check", "--report", "-", "src"], "--report - cannot share standard output with --check's list"),
            (["--report", "-", "src"], "--report - cannot share standard output with the diff"),
            (["--check", "--report", "/dev/stdout", "src"],
             "the report /dev/stdout is standard output, which --check's list goes to"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                with open(params, "rb") as file:
                    tables = file.read()
                result = self.run_tool(*args)
                self.assertStatus(result, 2)
                self.assertIn(b"zorkrn-migrate: " + message.encode() + b"\n", result.stderr)
                self.assertEqual(result.stdout, b"")
                self.assertSourcesUnchanged()
                with open(params, "rb") as file:
                    self.assertEqual(file.read(), tables)
                self.assertFalse(os.path.exists(self.path("out")) or os.path.exists(self.path("new")))
                self.assertFalse(os.path.exists(self.path("src", "new.cpp")))

    def test_a_run_refused_after_its_walk_writes_no_report(self):
        make_tree(self.dir, {"out/x.cpp": b"int x;\n"})
        result = self.run_tool("-o", "out", "--report", "r.json", "src", "out/x.cpp")
        self.assertStatus(result, 2)
        self.assertIn(b"the source out/x.cpp lies inside the output folder out", result.stderr)
        self.assertFalse(os.path.exists(self.path("r.json")))
        self.assertSourcesUnchanged()

    def test_refused_before_the_parameter_files_are_read(self):
        result = self.run_tool("-p", "missing.par", "-i", "--report", "src", "src", params=False)
        self.assertStatus(result, 2)
        self.assertIn(b"the report src is a folder", result.stderr)

    def test_a_report_beside_the_sources_is_no_source(self):
        result = self.run_tool("-i", "--report", "src/report.json", "src")
        self.assertStatus(result, 0)
        with open(self.path("src", "report.json")) as file:
            self.assertReport(file.read())


class ReportNamesTest(ReportTestCase):
    def test_names_that_are_not_utf8_are_distinct_and_lossless(self):
        names = [b"ff\xff.cpp", b"ff\xc3\xbf.cpp", b"ff\\xff.cpp", b"a\xe9\\b.cpp"]
        os.mkdir(self.path("odd"))
        for name in names:
            with open(os.path.join(self.path("odd").encode(), name), "wb") as file:
                file.write(b"ZORBody x;\n")
        result = self.run_tool("--check", "--report", "r.json", "odd")
        self.assertStatus(result, 1)
        with open(self.path("r.json")) as file:
            report = self.assertReport(file.read(), files_scanned=4)
        paths = [(f["path"], f.get("path_hex")) for f in report["files"]]
        self.assertEqual(len(set(paths)), 4, paths)
        named = sorted(bytes.fromhex(h) if h else p.encode() for p, h in paths)
        self.assertEqual(named, sorted(b"odd/" + name for name in names))
        self.assertIn(("odd/ff\\xff.cpp", "6f64642f6666ff2e637070"), paths)
        self.assertIn(("odd/ff\u00ff.cpp", None), paths)
        self.assertIn(("odd/a\\xe9\\\\b.cpp", (b"odd/a\xe9\\b.cpp").hex()), paths)
        self.assertIn(("odd/ff\\xff.cpp", None), paths)  # a real backslash in a UTF-8 name
        # A merge reads them back to the same bytes.
        merged = self.run_tool("--merge-reports", "r.json", params=False)
        self.assertStatus(merged, 0)
        self.assertEqual(sorted(json.loads(merged.stdout)["files"], key=str),
                         sorted(report["files"], key=str))



class ReportSignalTest(ReportTestCase):
    """A run ended by a signal leaves no temporary file beside its report."""

    def end_waiting_run(self, signal_number):
        """Starts a run that waits on its list (a FIFO) with the report's
        temporary file made, ends it with signal_number, then lets it go on
        if it is still there."""
        os.mkfifo(self.path("list"))
        tool = subprocess.Popen([TOOL, "-p", self.params, "--check", "--report", "r.json", "--files-from", "list"],
                                cwd=self.dir, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            for _ in range(600):
                if leftovers(self.dir):
                    break
                time.sleep(0.01)
            self.assertEqual(len(leftovers(self.dir)), 1, "the run made no temporary report")
            os.kill(tool.pid, signal_number)
            time.sleep(0.2)
        finally:
            try:  # a run still there reads an empty list and ends
                os.close(os.open(self.path("list"), os.O_WRONLY | os.O_NONBLOCK))
            except OSError:  # ENXIO: nobody reads it any more
                pass
            tool.wait(timeout=60)
        return tool.returncode

    def test_signals(self):
        for signal_number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGPIPE):
            with self.subTest(signal=signal_number):
                self.assertEqual(self.end_waiting_run(signal_number), -signal_number)
                self.assertEqual(leftovers(self.dir), [])
                os.remove(self.path("list"))

    def test_a_broken_pipe_leaves_no_temporary_report(self):
        # More names than a pipe holds, so that the list is still being written.
        make_tree(self.dir, {"many/%s%04d.cpp" % ("n" * 100, index): b"ZORBody x;\n" for index in range(1000)})
        tool = subprocess.Popen([TOOL, "-p", self.params, "--check", "-j1", "--report", "r.json", "many"],
                                cwd=self.dir, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        tool.stdout.read(10)
        tool.stdout.close()
        tool.wait(timeout=60)
        self.assertEqual(tool.returncode, -signal.SIGPIPE)
        self.assertEqual(leftovers(self.dir), [])
        self.assertFalse(os.path.exists(self.path("r.json")))


if __name__ == "__main__":
    unittest.main()
