"""--sarif FILE: a SARIF 2.1.0 log of the run's hits. Every check is a rule
with its severity and a help page; every hit a result at its place (in
characters), at the level it ended up with, with a fix where --fix has one;
paths come out whole as URIs; the log's place follows the report's rules;
the results stream to the file."""
import base64
import json
import os
import re
import shutil
import stat
import subprocess
import sys
import threading
import unittest
import urllib.parse

import jsonschema
import yaml

from diagnostics_support import hits_of
from tool_test_support import SOURCE_DIR, TOOL, ToolTestCase, make_tree, read_tree, sanitizer_of_tool

SARIF_DIR = os.path.join(SOURCE_DIR, "tests", "sarif")
WORKFLOW = os.path.join(SOURCE_DIR, "examples", "code-scanning", "github-code-scanning.yml")
EVERY_CHECK = os.path.join(SARIF_DIR, "every-check")


def sarif_schema():
    """The SARIF 2.1.0 schema that the validator's package ships, where
    .ci/run installed it (tests/sarif/multitool.sh); else None."""
    found = subprocess.run(["bash", os.path.join(SARIF_DIR, "multitool.sh"), "where"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if found.returncode != 0:
        return None
    with open(os.path.join(found.stdout.decode().strip(), "sarif-2.1.0.json")) as file:
        return json.load(file)


def listed_checks():
    """(name, severity) of each row of --list-checks."""
    listed = subprocess.run([TOOL, "--list-checks"], stdout=subprocess.PIPE, check=True).stdout.decode()
    return [tuple(line.split()[:2]) for line in listed.splitlines()]


def results_of(log):
    return log["runs"][0]["results"]


def physical(result):
    return result["locations"][0]["physicalLocation"]


class SarifTestCase(ToolTestCase):
    def read_log(self, name="log.sarif"):
        with open(self.path(name), "rb") as file:
            return json.loads(file.read().decode("utf-8"))


class EveryCheckTest(SarifTestCase):
    """The fixture of tests/sarif/every-check makes each check fire once or more."""

    def setUp(self):
        super().setUp()
        self.tree = self.path("tree")
        shutil.copytree(EVERY_CHECK, self.tree)

    def run_every(self, *args, status=5):
        result = self.run_tool("-p", "every-check.par", *args, cwd=self.tree, params=False)
        self.assertStatus(result, status)
        return result

    def source_lines(self):
        with open(os.path.join(self.tree, "src", "every.cpp"), "rb") as file:
            return file.read().split(b"\n")

    def test_every_check_is_a_rule_and_each_hit_a_result_as_listed(self):
        result = self.run_every("--check", "--warn=all", "--max-listed", "0", "--sarif", "../log.sarif", "src")
        log = self.read_log()
        self.assertEqual(log["version"], "2.1.0")
        run = log["runs"][0]
        driver = run["tool"]["driver"]
        self.assertEqual(driver["name"], "zorkrn-migrate")
        checks = listed_checks()
        self.assertEqual([(rule["id"], rule["defaultConfiguration"]["level"]) for rule in driver["rules"]], checks)
        for rule in driver["rules"]:
            with self.subTest(rule=rule["id"]):
                self.assertTrue(rule["shortDescription"]["text"] and rule["fullDescription"]["text"])
                uri = urllib.parse.urlsplit(rule["helpUri"])
                self.assertEqual((uri.scheme, uri.fragment), ("file", rule["id"]))
                with open(urllib.parse.unquote(uri.path)) as page:
                    self.assertIn('<a id="%s"></a>' % rule["id"], page.read())
        # The same hits as the lines on standard error, in the same order.
        listed = [(path, line, check, severity) for path, line, _, check, severity in hits_of(result.stderr)]
        logged = [(urllib.parse.unquote(physical(r)["artifactLocation"]["uri"]),
                   physical(r)["region"]["startLine"], r["ruleId"], r["level"]) for r in results_of(log)]
        self.assertEqual(logged, listed)
        self.assertEqual({check for check, _ in checks}, {r["ruleId"] for r in results_of(log)})
        for result_item in results_of(log):
            self.assertEqual(driver["rules"][result_item["ruleIndex"]]["id"], result_item["ruleId"])
            self.assertEqual(physical(result_item)["artifactLocation"]["uriBaseId"], "%SRCROOT%")
        self.assertEqual(run["originalUriBaseIds"]["%SRCROOT%"]["uri"],
                         "file://" + urllib.parse.quote(self.tree) + "/")
        self.assertEqual(run["invocations"], [{"executionSuccessful": True, "exitCode": 5}])

    def test_columns_count_characters_and_span_the_replaced_text(self):
        result = self.run_every("--check", "--warn=all", "--sarif", "../log.sarif", "src")
        lines = self.source_lines()
        places = {(line, check): column for path, line, column, check, _ in hits_of(result.stderr)
                  if path == "src/every.cpp"}
        runtime = [r for r in results_of(self.read_log())
                   if physical(r)["artifactLocation"]["uri"] == "src/every.cpp"]
        self.assertEqual(len(runtime), len(places))
        for item in runtime:
            region = physical(item)["region"]
            byte_column = places[(region["startLine"], item["ruleId"])]
            head = lines[region["startLine"] - 1][:byte_column - 1]
            with self.subTest(check=item["ruleId"], line=region["startLine"]):
                self.assertEqual(region["startColumn"], len(head.decode()) + 1)
                if "endColumn" in region:  # the run-time hits: the replaced text
                    self.assertEqual(region["endColumn"] - region["startColumn"],
                                     len(item["properties"]["before"]))
        # The last line's hit stands after "café": one character less than its bytes.
        last = [r for r in runtime if physical(r)["region"]["startLine"] == len(lines) - 1]
        self.assertEqual([physical(r)["region"]["startColumn"] for r in last],
                         [places[(len(lines) - 1, "new-not-called")] - 1])

    def test_fixes_applied_to_the_source_give_what_fix_writes(self):
        self.run_every("--check", "--sarif", "../log.sarif", "src")
        with open(os.path.join(self.tree, "src", "every.cpp"), "rb") as file:
            source = file.read()
        lines = source.split(b"\n")
        replacements = []
        for item in results_of(self.read_log()):
            for fix in item.get("fixes", []):
                change, = fix["artifactChanges"]
                self.assertEqual(change["artifactLocation"]["uri"], "src/every.cpp")
                for replacement in change["replacements"]:
                    region = replacement["deletedRegion"]
                    # The region's line and characters name its bytes.
                    line = lines[region["startLine"] - 1].decode()
                    at = sum(len(text) + 1 for text in lines[:region["startLine"] - 1]) + \
                        len(line[:region["startColumn"] - 1].encode())
                    self.assertEqual(at, region["byteOffset"])
                    replacements.append((region["byteOffset"], region["byteLength"],
                                         replacement["insertedContent"]["text"].encode()))
        self.assertEqual(sorted(check for check in {r["ruleId"] for r in results_of(self.read_log())
                                                    if "fixes" in r}), ["new-not-called", "new-subst-key"])
        self.assertEqual(len(replacements), 3)
        fixed = source
        for offset, length, text in sorted(replacements, reverse=True):
            fixed = fixed[:offset] + text + fixed[offset + length:]
        make_tree(self.tree, {"fixed.cpp": fixed})
        by_hand = self.run_every("--stdout", "--no-warn=all", "fixed.cpp", status=0)
        by_fix = self.run_every("--stdout", "--no-warn=all", "--fix=all", "src/every.cpp", status=0)
        self.assertEqual(by_hand.stdout, by_fix.stdout)
        self.assertIn(b"ZORKRNCreateBody();", by_fix.stdout)

    def test_levels_are_those_the_hits_end_up_with(self):
        result = self.run_every("--check", "--strict", "--fatal=in-comment", "--fix=new-not-called", "-q",
                                "--no-warn=duplicate-subst", "--sarif", "../log.sarif", "src")
        levels = {}
        for item in results_of(self.read_log()):
            levels.setdefault(item["ruleId"], set()).add((item.get("kind", "fail"), item["level"]))
        self.assertEqual(levels["in-comment"], {("fail", "error")})  # a note, but --fatal
        self.assertEqual(levels["in-string"], {("fail", "error")})  # a warning, but --strict
        self.assertEqual(levels["unknown-section"], {("fail", "error")})
        self.assertEqual(levels["new-not-called"], {("informational", "none")})  # mended
        self.assertEqual(levels["new-subst-key"], {("fail", "error")})
        # -q lists the errors alone, but the log has every hit of the checks that are on.
        self.assertEqual({r["ruleId"] for r in results_of(self.read_log())},
                         {name for name, _ in listed_checks()} - {"duplicate-subst"})
        # The invocation tells which checks the command line turned off or made errors.
        overrides = {item["descriptor"]["id"]: item["configuration"]
                     for item in self.read_log()["runs"][0]["invocations"][0]["ruleConfigurationOverrides"]}
        made_errors = {name for name, severity in listed_checks() if severity == "warning"} | {"in-comment"}
        self.assertEqual(overrides, dict({name: {"level": "error"} for name in made_errors - {"duplicate-subst"}},
                                         **{"duplicate-subst": {"enabled": False}}))
        self.assertIn(b"exit status 5", result.stderr)

    def test_the_hits_past_max_listed_are_in_the_log(self):
        make_tree(self.tree, {"src/more.cpp": b"// ZORBody ZORBody ZORBody\n"})
        result = self.run_every("--check", "--max-listed", "1", "--warn=in-comment", "--sarif", "../log.sarif",
                                "src")
        self.assertIn(b"zorkrn-migrate: ... and 3 more [in-comment]; the SARIF log lists them all\n", result.stderr)
        self.assertEqual(len([r for r in results_of(self.read_log()) if r["ruleId"] == "in-comment"]), 4)

    def test_logs_follow_the_sarif_schema(self):
        schema = sarif_schema()
        if schema is None:
            self.skipTest("the SARIF validator's package (and its schema) is not installed: "
                          "tests/sarif/multitool.sh install")
        with open(os.path.join(self.tree, "src", "every.cpp"), "rb") as file:
            every = file.read()
        runs = [(["--check", "--sarif", "../a.sarif", "src"], None, "a.sarif"),
                (["--check", "--fix=all", "--fatal=all", "--sarif", "../b.sarif", "src"], None, "b.sarif"),
                (["-e", "[interfaced]", "-e", "ZORBody Public", "-e", "ZORBody Public", "--stdout",
                  "--sarif", "../c.sarif", "-"], every, "c.sarif")]
        validator = jsonschema.Draft202012Validator(schema, format_checker=jsonschema.FormatChecker())
        for args, stdin, name in runs:
            with self.subTest(args=args):
                command = [TOOL] + (["-p", "every-check.par"] if stdin is None else []) + args
                subprocess.run(command, cwd=self.tree, input=stdin, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=60)
                validator.validate(self.read_log(name))

    def test_places_in_no_file_are_logical_locations(self):
        with open(os.path.join(self.tree, "src", "every.cpp"), "rb") as file:
            every = file.read()
        result = self.run_tool("-e", "[interfaced]", "-e", "ZORBody Public", "-e", "ZORBody Public", "--stdout",
                               "--sarif", "log.sarif", "-", input=every, params=False)
        self.assertStatus(result, 5)
        names = {(r["ruleId"], r["locations"][0]["logicalLocations"][0]["fullyQualifiedName"])
                 for r in results_of(self.read_log())}
        self.assertIn(("duplicate-letter", "<command line>:3:1"), names)
        self.assertIn(("new-not-called", "standard input:8:17"), names)
        self.assertFalse(any("fixes" in r or "physicalLocation" in r["locations"][0]
                             for r in results_of(self.read_log())))


TREE = {"src/a.cpp": b"ZORBody* a = new ZORBody;\n", "src/b.cpp": b"int b;\n"}


class SarifPlaceTest(SarifTestCase):
    """The log's path has the report's rules."""

    def setUp(self):
        super().setUp()
        make_tree(self.dir, TREE)

    def assertLog(self, text):
        log = json.loads(text)
        self.assertEqual([r["ruleId"] for r in results_of(log)], ["new-not-called"])
        return log

    def assertSourcesUnchanged(self):
        self.assertEqual(read_tree(self.path("src")), {"a.cpp": TREE["src/a.cpp"], "b.cpp": TREE["src/b.cpp"]})

    def test_files_links_and_streams(self):
        os.symlink("target.sarif", self.path("link.sarif"))
        for name in ("old.sarif", "target.sarif"):
            with open(self.path(name), "w") as file:
                file.write("old")
            os.chmod(self.path(name), 0o640)
        for given, written in (("new.sarif", "new.sarif"), ("old.sarif", "old.sarif"),
                               ("link.sarif", "target.sarif")):
            with self.subTest(given=given):
                before = os.lstat(self.path(written)).st_ino if os.path.exists(self.path(written)) else None
                self.assertStatus(self.run_tool("--check", "--sarif", given, "src"), 5)
                with open(self.path(written)) as file:
                    self.assertLog(file.read())
                self.assertNotEqual(os.lstat(self.path(written)).st_ino, before)
                if before is not None:
                    self.assertEqual(stat.S_IMODE(os.stat(self.path(written)).st_mode), 0o640)
        self.assertTrue(os.path.islink(self.path("link.sarif")))
        os.mkfifo(self.path("fifo"))
        received = []
        def read_fifo():
            with open(self.path("fifo")) as fifo:
                received.append(fifo.read())
        reader = threading.Thread(target=read_fifo)
        reader.start()
        self.assertStatus(self.run_tool("--check", "--sarif", "fifo", "src"), 5)
        reader.join(30)
        self.assertLog(received[0])
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.path("fifo")).st_mode))
        in_place = self.run_tool("-o", "out", "--sarif", "-", "src")
        self.assertStatus(in_place, 5)
        self.assertLog(in_place.stdout)
        self.assertSourcesUnchanged()

    def test_report_and_log_of_one_run_agree(self):
        make_tree(self.dir, {"src/c.cpp": b"// ZORBody\nconst char* s = \"ZORBody\";\n"})
        self.assertStatus(self.run_tool("--check", "--strict", "--report", "r.json", "--sarif", "log.sarif",
                                        "src"), 5)
        with open(self.path("r.json")) as file:
            report = json.load(file)
        items = [(w["check"], w["path"], w["line"], w["severity"]) for w in report["warnings"]]
        logged = [(r["ruleId"], physical(r)["artifactLocation"]["uri"], physical(r)["region"]["startLine"],
                   r["level"]) for r in results_of(self.read_log())]
        self.assertEqual(logged, items)
        self.assertIn(("in-string", "src/c.cpp", 2, "error"), items)

    def test_refused_paths(self):
        os.mkdir(self.path("folder"))
        os.symlink("r.json", self.path("to-r.json"))
        cases = [
            (["-i", "--sarif", "src/b.cpp", "src"],
             "the SARIF log src/b.cpp lies inside the source folder src and has a source's extension"),
            (["-i", "--sarif", self.params, "src"],
             "the SARIF log %s is the parameter file %s" % (self.params, self.params)),
            (["-i", "--sarif", "folder", "src"], "the SARIF log folder is a folder"),
            (["-i", "--sarif", "new/", "src"], "the SARIF log new/ names a folder (it ends in /)"),
            (["-i", "--sarif", "", "src"], "--sarif: wants a FILE, not ''"),
            (["--sarif", "-", "src"], "--sarif - cannot share standard output with the diff"),
            (["-i", "--report", "r.json", "--sarif", "./r.json", "src"],
             "--report and --sarif name the same file, ./r.json"),
            (["-i", "--report", "-", "--sarif", "-", "src"], "--report and --sarif name the same file, -"),
        ]
        make_tree(self.dir, {"r.json": b"kept"})
        cases.append((["-i", "--report", "r.json", "--sarif", "to-r.json", "src"],
                      "--report and --sarif name the same file, to-r.json"))
        for args, message in cases:
            with self.subTest(args=args):
                result = self.run_tool(*args)
                self.assertStatus(result, 2)
                self.assertIn(b"zorkrn-migrate: " + message.encode() + b"\n", result.stderr)
                self.assertEqual(result.stdout, b"")
                self.assertSourcesUnchanged()
                self.assertFalse(os.path.exists(self.path("new")))
        with open(self.path("r.json"), "rb") as file:
            self.assertEqual(file.read(), b"kept")
        for args in (["--merge-reports", "--sarif", "log.sarif", "r.json"],
                     ["--explain", "ZORBody", "--sarif", "log.sarif"]):
            with self.subTest(args=args):
                self.assertStatus(self.run_tool(*args, params="--explain" in args), 2)
                self.assertFalse(os.path.exists(self.path("log.sarif")))

    def test_failures_give_status_3_and_replace_nothing(self):
        os.symlink("nowhere.sarif", self.path("dangling.sarif"))
        with open(self.path("readonly.sarif"), "w") as file:
            file.write("kept")
        os.chmod(self.path("readonly.sarif"), 0o444)
        cases = [("dangling.sarif", "No such file or directory"), ("no-folder/log.sarif", "No such file or directory")]
        if os.geteuid() != 0:  # root writes a file of mode 444 all the same
            cases.append(("readonly.sarif", "Permission denied"))
        for given, reason in cases:
            with self.subTest(given=given):
                result = self.run_tool("--check", "--sarif", given, "src")
                self.assertStatus(result, 3)
                self.assertIn(b"cannot write %s: %s" % (given.encode(), reason.encode()), result.stderr)
                self.assertSourcesUnchanged()
        self.assertEqual(os.readlink(self.path("dangling.sarif")), "nowhere.sarif")
        self.assertFalse(os.path.exists(self.path("nowhere.sarif")))
        with open(self.path("readonly.sarif")) as file:
            self.assertEqual(file.read(), "kept")


class SarifNamesTest(SarifTestCase):
    def test_uris_give_every_name_back_whole(self):
        names = [b"ff\xff.cpp", b"a b%#:?.cpp", b"caf\xc3\xa9.cpp", b"plain-name_1.~.cpp"]
        os.mkdir(self.path("odd"))
        for name in names:
            with open(os.path.join(self.path("odd").encode(), name), "wb") as file:
                file.write(b"ZORBody* a = new ZORBody;\n")
        self.assertStatus(self.run_tool("--check", "--sarif", "rel.sarif", "./odd"), 5)
        self.assertStatus(self.run_tool("--check", "--sarif", "abs.sarif", self.path("odd")), 5)
        relative = [physical(r)["artifactLocation"] for r in results_of(self.read_log("rel.sarif"))]
        absolute = [physical(r)["artifactLocation"] for r in results_of(self.read_log("abs.sarif"))]
        self.assertEqual(sorted(urllib.parse.unquote_to_bytes(place["uri"]) for place in relative),
                         sorted(b"odd/" + name for name in names))
        self.assertTrue(all(place["uriBaseId"] == "%SRCROOT%" for place in relative))
        for place in absolute:
            self.assertNotIn("uriBaseId", place)
            self.assertTrue(place["uri"].startswith("file:///"))
        self.assertEqual(sorted(urllib.parse.unquote_to_bytes(place["uri"][len("file://"):]) for place in absolute),
                         sorted(os.path.join(self.path("odd").encode(), name) for name in names))
        unreserved = set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/%")
        self.assertTrue(all(set(place["uri"]) <= unreserved for place in relative))


def stray_bytes_as_latin1(data):
    """The text of data as the log writes it: its UTF-8 characters, and each
    other byte as the character of the same code."""
    return "".join(chr(ord(c) - 0xDC00) if 0xDC80 <= ord(c) <= 0xDCFF else c
                   for c in data.decode("utf-8", "surrogateescape"))


class SarifBytesTest(SarifTestCase):
    def test_texts_that_are_not_utf8_come_out_as_valid_json(self):
        with open(self.params, "ab") as file:
            file.write(b"Sequence Ser\xe9ies\xed\xa0\x80\nChain Li\x1bnk\xc3\xa9\n")
        name = b"a\xff\x01.cpp"
        header = b"other\xe9\x01.h"
        make_tree(self.dir.encode(), {b"src/" + name: b'#include "' + header + b'"\nauto* l = new Sequence;\n'
                                      b"auto* k = new Chain;\n// ZORBody \xff\x7f\n",
                                      b"src/" + header: b"int h;\n"})
        self.assertStatus(self.run_tool("--check", "--warn=all", "--fix=new-subst-key", "--ext=.cpp",
                                        "--sarif", "log.sarif", "src"), 1)
        with open(self.path("log.sarif"), "rb") as file:
            raw = file.read()
        self.assertEqual([byte for byte in raw if byte < 0x20 and byte != 0x0A], [])
        results = results_of(json.loads(raw.decode("utf-8")))
        self.assertEqual({urllib.parse.unquote_to_bytes(physical(r)["artifactLocation"]["uri"]) for r in results},
                         {b"src/" + name})
        by_check = {}
        for item in results:
            by_check.setdefault(item["ruleId"], []).append(item)
        [include] = by_check["include-not-selected"]
        self.assertIn("'%s' names src/%s," % ((stray_bytes_as_latin1(header),) * 2), include["message"]["text"])
        fixes = by_check["new-subst-key"]
        self.assertEqual([r["properties"]["after"] for r in fixes],
                         [stray_bytes_as_latin1(b"Ser\xe9ies\xed\xa0\x80"), "Li\x1bnk\u00e9"])
        inserted = [r["fixes"][0]["artifactChanges"][0]["replacements"][0]["insertedContent"] for r in fixes]
        self.assertEqual(inserted, [{"binary": base64.b64encode(b"Ser\xe9ies\xed\xa0\x80").decode()},
                                    {"text": "Li\x1bnk\u00e9"}])
        self.assertIn(stray_bytes_as_latin1(b"Ser\xe9ies\xed\xa0\x80"), fixes[0]["message"]["text"])
        self.assertEqual([r["properties"]["before"] for r in by_check["in-comment"]], ["ZORBody"])


class SarifStreamingTest(SarifTestCase):
    @unittest.skipIf(sanitizer_of_tool() is not None,
                     "a sanitizer keeps freed memory in quarantine, so the peak says nothing of what is held")
    def test_results_stream_to_the_file(self):
        # Six times as many files as the run keeps finished and waiting for
        # their turn (about a thousand with -j1, each holding its own
        # results until then): the other results are on disk, not in memory.
        files, lines = 6000, 8
        make_tree(self.dir, {"many/f%02d.cpp" % index: b"ZORBody* a = new ZORBody;\n" * lines
                             for index in range(files)})

        def peak_kib(*args):
            measure = ("import resource, subprocess, sys\n"
                       "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)\n"
                       "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
            done = subprocess.run([sys.executable, "-c", measure, TOOL, "-p", self.params, "-j", "1", "--check"]
                                  + list(args) + ["many"], cwd=self.dir, stdout=subprocess.PIPE, timeout=60)
            return int(done.stdout)

        without = peak_kib()
        with_log = peak_kib("--sarif", "log.sarif")
        log_kib = os.path.getsize(self.path("log.sarif")) // 1024
        self.assertEqual(len(results_of(self.read_log())), files * lines)
        # Held whole, the log would add its own size to the peak.
        self.assertLess(with_log - without, log_kib // 3, "peak %d KiB, %d KiB without the log of %d KiB"
                        % (with_log, without, log_kib))


class CodeScanningWorkflowTest(SarifTestCase):
    """The workflow of examples/code-scanning, whose steps run here as a
    runner would run them, and the reference's copy of it."""

    def test_the_check_step_writes_the_log_that_the_upload_step_takes(self):
        with open(WORKFLOW) as file:
            workflow = yaml.safe_load(file)
        job = workflow["jobs"]["checks"]
        self.assertEqual(job["permissions"]["security-events"], "write")
        upload = [step for step in job["steps"] if step.get("uses", "").startswith("github/codeql-action/upload-sarif")]
        self.assertEqual(len(upload), 1)
        self.assertEqual(upload[0]["if"], "always()")  # also after the check failed the job
        checkout = self.path("checkout")
        shutil.copytree(EVERY_CHECK, checkout)
        os.rename(os.path.join(checkout, "every-check.par"), os.path.join(checkout, "migration.par"))
        env = dict(os.environ, PATH=os.path.dirname(os.path.abspath(TOOL)) + os.pathsep + os.environ["PATH"])
        runs = [step["run"] for step in job["steps"] if "run" in step and "Install" not in step.get("name", "")]
        self.assertEqual(len(runs), 1)
        done = subprocess.run(["bash", "-e", "-c", runs[0]], cwd=checkout, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=60)
        self.assertStatus(done, 5)
        with open(os.path.join(checkout, upload[0]["with"]["sarif_file"])) as file:
            log = json.load(file)
        self.assertEqual({r["ruleId"] for r in results_of(log)}, {name for name, _ in listed_checks()})
        self.assertEqual(log["runs"][0]["invocations"][0]["exitCode"], 5)

    def test_the_references_snippet_is_the_example(self):
        with open(os.path.join(SOURCE_DIR, "docs", "reference.md")) as readme:
            blocks = [block for block in re.findall(r"```yaml\n(.*?)```", readme.read(), flags=re.S)
                      if "upload-sarif" in block]
        self.assertEqual(len(blocks), 1)
        self.assertIsInstance(yaml.safe_load(blocks[0]), dict)
        with open(WORKFLOW) as file:
            self.assertIn(blocks[0], file.read())


if __name__ == "__main__":
    unittest.main()
