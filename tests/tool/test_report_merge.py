"""--merge-reports trusts no report: each is checked against the schema and
against itself, and the shards against each other (each once, all of them,
one mode, one set of tables), whatever the spelling of the parameter files'
paths."""
import copy
import json
import unittest

import jsonschema

from tool_test_support import ToolTestCase, load_schema, make_tree

TREE = {"src/f%d.cpp" % index: b"ZORBody x%d; Alpha;\n" % index for index in range(8)}
WARNING = {"check": "in-comment", "path": "src/f0.cpp", "line": 1, "column": 4, "severity": "note",
           "before": "ZORBody", "after": "ZORKRNBody", "message": "a comment"}


class MergeCheckTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        make_tree(self.dir, TREE)
        # The same parameter file, by its relative and by its absolute path.
        self.shards = []
        for index, params in ((1, "./fixture.par"), (2, self.params)):
            name = "s%d.json" % index
            result = self.run_tool("-p", params, "--check", "--shard", "%d/2" % index, "--report", name, "src",
                                   params=False)
            self.assertStatus(result, 1)
            with open(self.path(name)) as file:
                self.shards.append(json.load(file))
        self.assertTrue(all(shard["files"] for shard in self.shards), "a shard without files")

    def write(self, name, report):
        with open(self.path(name), "w") as file:
            file.write(report if isinstance(report, str) else json.dumps(report))
        return name

    def merge(self, *names):
        return self.run_tool("--merge-reports", *names, params=False)

    def test_shards_of_one_run_merge_into_the_unsharded_report(self):
        whole = self.run_tool("--check", "--report", "whole.json", "src")
        self.assertStatus(whole, 1)
        with open(self.path("whole.json")) as file:
            whole = json.load(file)
        merged = self.merge("s2.json", "s1.json")
        self.assertStatus(merged, 0)
        merged = json.loads(merged.stdout)
        jsonschema.validate(merged, load_schema())
        for key in ("totals", "shard", "mode", "tables", "files"):
            self.assertEqual(merged[key], whole[key], key)
        self.assertEqual(self.shards[0]["tables"], self.shards[1]["tables"])
        # The merged report is one whole run again.
        self.write("merged.json", merged)
        self.assertStatus(self.merge("merged.json"), 0)

    def test_warnings_past_what_stays_in_memory_come_out_in_path_order(self):
        # Over a megabyte of warnings, each shard's in no path order: the
        # merge parks them in a file and reads them back by path, those of
        # one path in the order of the reports given.
        def spread(shard, count, salt):
            warnings = []
            for index in range(count):
                file = (index * 5 + salt) % 8
                warnings.append(dict(WARNING, path="src/f%d.cpp" % file, line=index + 1,
                                     message="%s %d " % (salt, index) + "m" * 300))
            shard["warnings"] = warnings
            shard["totals"]["warnings"] = count
            return shard

        first = spread(copy.deepcopy(self.shards[1]), 2500, 1)
        second = spread(copy.deepcopy(self.shards[0]), 2000, 2)
        merged = self.merge(self.write("w2.json", first), self.write("w1.json", second))
        self.assertStatus(merged, 0)
        warnings = json.loads(merged.stdout)["warnings"]
        expected = sorted(first["warnings"] + second["warnings"], key=lambda warning: warning["path"])
        self.assertEqual(warnings, expected)
        self.assertEqual(json.loads(merged.stdout)["totals"]["warnings"], 4500)

    def test_reports_that_break_the_schema_are_refused(self):
        one = self.shards[0]

        def changed(change):
            report = copy.deepcopy(one)
            change(report)
            return report

        def set_in(path, value):
            def change(report):
                target = report
                for key in path[:-1]:
                    target = target[key]
                target[path[-1]] = value
            return change

        cases = [
            (set_in(["files", 0, "replacements"], -1), "files[0].replacements is -1, not a whole number from 0"),
            (set_in(["totals", "replacements"], 1.5), "totals.replacements is 1.5, not a whole number from 0"),
            (set_in(["entries", 0, "occurrences"], 2 ** 64), "entries[0].occurrences is 1.8446744073709552e+19"),
            (set_in(["extra"], 1), "unknown key extra"),
            (set_in(["files", 0, "size"], 1), "unknown key files[0].size"),
            (set_in(["shard", "index"], 3), "shard.index is 3, not a whole number from 1 to 2"),
            (set_in(["mode"], "fast"), 'mode is "fast", not "normal" or "protected"'),
            (set_in(["tables"], "x"), 'tables is "x", not 16 lower-case hexadecimal digits'),
            (set_in(["left"], ["strings", "comments"]),
             'left[1] is "comments", not one of "comments", "strings", "includes" after those before it'),
            (set_in(["left"], ["code"]),
             'left[0] is "code", not one of "comments", "strings", "includes" after those before it'),
            (set_in(["left"], []), "left is empty: it stands only for a run with --leave"),
            (lambda report: report.pop("shard"), "no shard"),
            (set_in(["version"], 1), "version 1, not 2"),
            # The warnings are read as they are parsed, yet each problem is
            # named in the order of the document's checks.
            (set_in(["warnings"], [dict(WARNING, size=1)]), "unknown key warnings[0].size"),
            (set_in(["warnings"], [WARNING, [1]]), "warnings[1] is no object"),
            (lambda report: report.update(version=1, warnings=[dict(WARNING, size=1)]), "version 1, not 2"),
            (lambda report: (report["files"][0].update(size=1), report.update(warnings=[7])),
             "unknown key files[0].size"),
        ]
        schema = load_schema()
        for change, detail in cases:
            report = changed(change)
            with self.subTest(detail=detail):
                # A bound and an order that the schema cannot express.
                if not detail.startswith(("shard.index", "left[1]")):
                    with self.assertRaises(jsonschema.ValidationError):
                        jsonschema.validate(report, schema)
                refused = self.merge(self.write("bad.json", report), "s2.json")
                self.assertStatus(refused, 3)
                self.assertIn(b"zorkrn-migrate: bad.json is no report of zorkrn-migrate: " + detail.encode(),
                              refused.stderr)
                self.assertEqual(refused.stdout, b"")

    def test_a_warning_keeps_its_severity_and_needs_a_known_one(self):
        make_tree(self.dir, {"hits/a.cpp": b"ZORBody* b = new ZORBody;\n// new ZORBody here\n"})
        result = self.run_tool("--check", "--fatal=in-comment", "--report", "hits.json", "hits")
        self.assertStatus(result, 5)
        with open(self.path("hits.json")) as file:
            report = json.load(file)
        jsonschema.validate(report, load_schema())
        self.assertEqual([(item["check"], item["severity"]) for item in report["warnings"]],
                         [("new-not-called", "error"), ("new-not-called", "note"), ("in-comment", "error")])
        merged = self.merge(self.write("whole.json", report))
        self.assertStatus(merged, 0)
        self.assertEqual(json.loads(merged.stdout)["warnings"], report["warnings"])
        for value, detail in (("fatal", 'warnings[0].severity is "fatal", not "error", "warning" or "note"'),
                              (None, "no warnings[0].severity")):
            with self.subTest(value=value):
                bad = copy.deepcopy(report)
                if value is None:
                    del bad["warnings"][0]["severity"]
                else:
                    bad["warnings"][0]["severity"] = value
                with self.assertRaises(jsonschema.ValidationError):
                    jsonschema.validate(bad, load_schema())
                refused = self.merge(self.write("bad.json", bad))
                self.assertStatus(refused, 3)
                self.assertIn(b"bad.json is no report of zorkrn-migrate: " + detail.encode(), refused.stderr)

    def test_reports_that_contradict_themselves_are_refused(self):
        one = self.shards[0]
        cases = []
        more = copy.deepcopy(one)
        more["totals"]["files_scanned"] += 1
        cases.append((more, "totals.files_scanned is %d, but files lists %d" % (len(one["files"]) + 1,
                                                                                  len(one["files"]))))
        twice = copy.deepcopy(one)
        twice["files"].append(twice["files"][0])
        twice["totals"]["files_scanned"] += 1
        twice["totals"]["files_changed"] += 1
        twice["totals"]["replacements"] += twice["files"][0]["replacements"]
        cases.append((twice, "files lists %s twice" % one["files"][0]["path"]))
        unchanged = copy.deepcopy(one)
        unchanged["totals"]["files_changed"] -= 1
        cases.append((unchanged, "totals.files_changed is"))
        spread = copy.deepcopy(one)
        spread["entries"][0]["files"] = spread["entries"][0]["occurrences"] + 1
        cases.append((spread, "entries[0] made"))
        for report, detail in cases:
            with self.subTest(detail=detail):
                jsonschema.validate(report, load_schema())  # the schema alone lets them pass
                refused = self.merge(self.write("bad.json", report), "s2.json")
                self.assertStatus(refused, 3)
                self.assertIn(b"zorkrn-migrate: bad.json contradicts itself: " + detail.encode(), refused.stderr)

    def test_shards_that_are_no_one_run_are_refused(self):
        self.write("copy.json", self.shards[0])
        other = self.run_tool("--check", "--shard", "1/3", "--report", "third.json", "src")
        protected = self.run_tool("--check", "--protected", "--shard", "2/2", "--report", "prot.json", "src")
        with open(self.path("other.par"), "wb") as file:
            file.write(b"[interfaced]\nZORBody Public\n")
        tables = self.run_tool("-p", "other.par", "--check", "--shard", "2/2", "--report", "tables.json", "src",
                               params=False)
        left = self.run_tool("--check", "--leave=comments", "--shard", "2/2", "--report", "left.json", "src")
        for run in (other, protected, tables, left):
            self.assertStatus(run, 1)
        # Shard 2/2 listing shard 1's files.
        overlap = dict(copy.deepcopy(self.shards[0]), shard={"index": 2, "count": 2})
        self.write("overlap.json", overlap)
        cases = [
            (["s1.json", "copy.json"], "copy.json is shard 1/2 again, as is s1.json"),
            (["s1.json", "s1.json", "s2.json"], "s1.json is shard 1/2 again, as is s1.json"),
            (["s1.json"], "the report of shard 2/2 is missing"),
            (["s2.json"], "the report of shard 1/2 is missing"),
            (["s1.json", "third.json"], "third.json is shard 1/3, but the run of s1.json had 2 shards"),
            (["s1.json", "prot.json"], "prot.json ran in protected mode, s1.json in normal mode"),
            (["s1.json", "left.json"], "left.json ran with --leave=comments, s1.json without --leave"),
            (["left.json", "s1.json"], "s1.json ran without --leave, left.json with --leave=comments"),
            (["s1.json", "tables.json"], "tables.json ran with other tables than s1.json: its parameter files hold other entries"),
            (["s1.json", "overlap.json"], "overlap.json lists %s, as does s1.json" % self.shards[0]["files"][0]["path"]),
            (["src"], "cannot read src: Is a directory"),
        ]
        for names, message in cases:
            with self.subTest(names=names):
                refused = self.merge(*names)
                self.assertStatus(refused, 3)
                self.assertIn(b"zorkrn-migrate: " + message.encode() + b"\n", refused.stderr)
                self.assertEqual(refused.stdout, b"")

    def test_options_of_a_run_are_a_usage_error(self):
        for option in (["-p", "fixture.par"], ["--protected"], ["-q"], ["--shard", "1/2"]):
            with self.subTest(option=option):
                refused = self.run_tool("--merge-reports", *option, "s1.json", "s2.json", params=False)
                self.assertStatus(refused, 2)
                self.assertIn(b"has no use with --merge-reports", refused.stderr)


if __name__ == "__main__":
    unittest.main()
