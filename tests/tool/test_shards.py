"""The recipes that run the shards of a migration on many machines
(examples/shards/): GNU parallel on this machine's job slots and through
its remote path, the GitHub Actions matrix and the Kubernetes Indexed Job,
each run here as its engine would run it. The merged report must be the
unsharded run's, and the joined output trees its output tree."""
import json
import os
import re
import shutil
import subprocess
import unittest

import yaml

from tool_test_support import SOURCE_DIR, TOOL, ToolTestCase, make_tree, read_tree

EXAMPLES = os.path.join(SOURCE_DIR, "examples", "shards")

# Names that the walk and a sort by path order differently (a/x.cpp comes
# first in the walk, last by path), a blank, warnings, an unchanged file, files
# that -o copies.
TREE = {"src/" + name: text for name, text in {
    "a/x.cpp": b"ZORBody x; // ZORBody\n",
    "a-b.cpp": b"ZOREdge e; Alpha a; // Alpha\n",
    "a.cpp": b"ZORBody* b = new ZORBody();\n",
    "sp ace.h": b"Alpha();\n",
    "plain.cpp": b"int n;\n",
    "CMakeLists.txt": b"add_library(x a.cpp)\n",  # copied by -o, in its shard
    "docs/notes.md": b"ZORBody stays\n",
    **{"many/f%d.cpp" % i: b"ZORBody b%d; Alpha a%d;\n" % (i, i) for i in range(12)},
}.items()}


def without_order(report):
    """The report with its files and warnings in path order, as the merge
    lists them (a run lists them in the walk's order)."""
    report = dict(report)
    for key in ("files", "warnings"):
        report[key] = sorted(report[key], key=lambda item: item["path"])
    return report


@unittest.skipIf(shutil.which("parallel") is None, "needs GNU parallel")
class ShardRecipeTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        self.checkout = self.path("checkout")
        make_tree(self.checkout, TREE)
        shutil.copy(self.params, os.path.join(self.checkout, "migration.par"))
        # The recipes call zorkrn-migrate by its name.
        self.bin = self.path("bin")
        os.mkdir(self.bin)
        os.symlink(os.path.abspath(shutil.which(TOOL) or TOOL), os.path.join(self.bin, "zorkrn-migrate"))
        self.env = dict(os.environ, PATH=self.bin + os.pathsep + os.environ["PATH"])
        whole = self.run_tool("-q", "-p", "migration.par", "-o", self.path("whole"), "--report",
                              self.path("whole.json"), "src", cwd=self.checkout, params=False)
        self.assertStatus(whole, 0)
        with open(self.path("whole.json")) as report:
            self.whole = json.load(report)
        self.assertGreater(len(self.whole["warnings"]), 0)

    def shell(self, script, cwd, **env):
        result = subprocess.run(["sh", "-c", script], cwd=cwd, env=dict(self.env, **env),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertStatus(result, 0)
        return result

    def assertLikeTheWholeRun(self, merged_path, tree, shard_reports):
        with open(merged_path) as report:
            merged = json.load(report)
        self.assertEqual(merged, without_order(self.whole))
        self.assertNotEqual([item["path"] for item in self.whole["files"]],
                            [item["path"] for item in merged["files"]])
        self.assertEqual(read_tree(tree), read_tree(self.path("whole")))
        # Each shard did a part of the work, and none all of it.
        counts = []
        for path in shard_reports:
            with open(path) as report:
                counts.append(len(json.load(report)["files"]))
        self.assertEqual(sum(counts), len(self.whole["files"]))
        self.assertLess(max(counts), len(self.whole["files"]))

    def test_gnu_parallel_on_this_machines_job_slots(self):
        result = subprocess.run([os.path.join(EXAMPLES, "parallel.sh"), "migration.par", "src"],
                                cwd=self.checkout, env=dict(self.env, SHARDS="3"),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertStatus(result, 0)
        self.assertLikeTheWholeRun(os.path.join(self.checkout, "report.json"),
                                   os.path.join(self.checkout, "migrated"),
                                   [os.path.join(self.checkout, "shard-%d.json" % k) for k in (1, 2, 3)])

    def test_gnu_parallel_through_its_remote_path(self):
        # --sshlogin as docs/reference.md gives it, with parallel's ssh replaced by
        # a stand-in that runs the command here, in the "remote" home: the
        # jobs run in WORKDIR there, and rsync brings their reports and
        # trees back to the folder the recipe runs in. Like sshd, the stand-in
        # gives the command a login's HOME and SHELL: parallel's remote
        # wrapper runs the job with $SHELL, and a CI job may have none.
        if shutil.which("rsync") is None:
            self.skipTest("needs rsync")
        stand_in = os.path.join(self.bin, "ssh-here")
        with open(stand_in, "w") as script:
            script.write('#!/bin/sh\nwhile [ "${1#-}" != "$1" ]; do shift; done\nshift\n'
                         '[ "$1" = "--" ] && shift\nexport HOME="$REMOTE_HOME" SHELL=/bin/sh\n'
                         'cd "$HOME" && exec sh -c "$*"\n')
        os.chmod(stand_in, 0o755)
        here = self.path("here")
        os.mkdir(here)
        result = subprocess.run(
            [os.path.join(EXAMPLES, "parallel.sh"), "migration.par", "src"], cwd=here,
            env=dict(self.env, SHARDS="3", SSHLOGIN="2/machine1,1/machine2", WORKDIR=self.checkout,
                     PARALLEL_SSH=stand_in, REMOTE_HOME=self.dir),
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertStatus(result, 0)
        self.assertLikeTheWholeRun(os.path.join(here, "report.json"), os.path.join(here, "migrated"),
                                   [os.path.join(here, "shard-%d.json" % k) for k in (1, 2, 3)])

    def test_the_github_actions_matrix(self):
        with open(os.path.join(EXAMPLES, "github-actions.yml")) as workflow:
            jobs = yaml.safe_load(workflow)["jobs"]
        shards = jobs["shard"]["strategy"]["matrix"]["shard"]
        self.assertEqual(shards, list(range(1, len(shards) + 1)))
        self.assertEqual(jobs["merge"]["needs"], "shard")
        artifacts = self.path("artifacts")
        for shard in shards:
            # Each job on a runner of its own: a fresh checkout.
            runner = self.path("runner-%d" % shard)
            shutil.copytree(self.checkout, runner)
            for step in jobs["shard"]["steps"]:
                if "run" in step and "Install" not in step.get("name", ""):
                    self.shell(step["run"].replace("${{ matrix.shard }}", str(shard)), runner)
                elif step.get("uses", "").startswith("actions/upload-artifact"):
                    name = step["with"]["name"].replace("${{ matrix.shard }}", str(shard))
                    for path in step["with"]["path"].replace("${{ matrix.shard }}", str(shard)).split():
                        path = path.rstrip("/")
                        source = os.path.join(runner, path)
                        target = os.path.join(artifacts, name, path)
                        if os.path.isdir(source):
                            shutil.copytree(source, target)
                        else:
                            os.makedirs(os.path.dirname(target), exist_ok=True)
                            shutil.copy(source, target)
        merger = self.path("merger")
        shutil.copytree(self.checkout, merger)
        for step in jobs["merge"]["steps"]:
            if step.get("uses", "").startswith("actions/download-artifact"):
                self.assertTrue(all(re.fullmatch(step["with"]["pattern"].replace("*", ".*"), name)
                                    for name in os.listdir(artifacts)))
                shutil.copytree(artifacts, os.path.join(merger, step["with"]["path"]))
            elif "run" in step and "Install" not in step.get("name", ""):
                self.shell(step["run"], merger)
        self.assertLikeTheWholeRun(os.path.join(merger, "report.json"), os.path.join(merger, "migrated"),
                                   [os.path.join(artifacts, "shard-%d" % k, "shard-%d.json" % k) for k in shards])

    def test_the_kubernetes_indexed_job(self):
        with open(os.path.join(EXAMPLES, "kubernetes-job.yml")) as manifests:
            shard_job, merge_job = list(yaml.safe_load_all(manifests))
        indexed = shard_job["spec"]
        self.assertEqual((shard_job["kind"], indexed["completionMode"]), ("Job", "Indexed"))
        count = indexed["completions"]
        shard_container = indexed["template"]["spec"]["containers"][0]
        merge_container = merge_job["spec"]["template"]["spec"]["containers"][0]
        # The volume mounted at the working folder is the checkout here.
        for container in (shard_container, merge_container):
            self.assertEqual(container["volumeMounts"][0]["mountPath"], container["workingDir"])
            self.assertEqual(container["command"], ["sh", "-c"])
        for index in range(count):
            self.shell(shard_container["args"][0], self.checkout, JOB_COMPLETION_INDEX=str(index))
        self.shell(merge_container["args"][0], self.checkout)
        out = os.path.join(self.checkout, "out")
        self.assertLikeTheWholeRun(os.path.join(out, "report.json"), os.path.join(out, "migrated"),
                                   [os.path.join(out, "shard-%d.json" % (k + 1)) for k in range(count)])

    def test_the_references_snippets_stand_in_the_examples(self):
        with open(os.path.join(SOURCE_DIR, "docs", "reference.md")) as readme:
            blocks = re.findall(r"```yaml\n(.*?)```", readme.read(), flags=re.S)
        examples = ""
        for name in ("github-actions.yml", "kubernetes-job.yml"):
            with open(os.path.join(EXAMPLES, name)) as example:
                examples += example.read()
        snippets = [block for block in blocks if "--shard" in block]
        self.assertEqual(len(snippets), 2)
        for snippet in snippets:
            self.assertIsInstance(yaml.safe_load(snippet), dict)
            self.assertIn(snippet, examples)


if __name__ == "__main__":
    unittest.main()
