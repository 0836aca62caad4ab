#!/usr/bin/env python3
"""What the audit costs: zorkrn-migrate --check with and without --report, with
--sarif, and with every run-time check off, on the benchmark tree of
generate-corpus.py.

    python3 scripts/audit-cost.py [--tool PATH] [--work DIR] [--megabytes 50]
                                  [--rounds 9] [--jobs 1] [--callgrind]

The four runs take turns, round after round, so that the machine's noise
falls on all of them alike; the medians of their times and their ratios to
`--check` are printed. With --callgrind each runs once under valgrind's
callgrind (use a small --megabytes), and the instruction counts, which do not
depend on the machine's load, are compared instead. Exits 1 when --report
costs more than 10% over --check.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIMIT = 1.10


def runs(work, tool, jobs):
    # Not -q: it runs only the checks that can fail the run.
    base = [tool, "-p", os.path.join(work, "params.par"), "--check", "-j", str(jobs)]
    source = os.path.join(work, "src")
    return {
        "--check --no-warn=all": base + ["--no-warn=all", source],
        "--check": base + [source],
        "--check --report": base + ["--report", os.path.join(work, "report.json"), source],
        "--check --sarif": base + ["--sarif", os.path.join(work, "log.sarif"), source],
    }


def timed(command):
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if result.returncode not in (0, 1, 5):  # 5: a check found an error
        sys.exit("%s failed with status %d" % (" ".join(command), result.returncode))
    return time.perf_counter() - start


def instructions(command, work):
    out = os.path.join(work, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + command,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    with open(out) as file:
        for line in file:
            match = re.match(r"^summary: (\d+)", line)
            if match:
                return int(match.group(1))
    sys.exit("no summary in " + out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", default=os.path.join(ROOT, "build", "bench", "tools", "zorkrn-migrate",
                                                       "zorkrn-migrate"))
    parser.add_argument("--work")
    parser.add_argument("--megabytes", type=int, default=50)
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--callgrind", action="store_true")
    options = parser.parse_args()
    work = options.work or tempfile.mkdtemp(prefix="zorkrn-audit-cost.")
    if not os.path.exists(os.path.join(work, "params.par")):
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "generate-corpus.py"), "--out", work,
                        "--megabytes", str(options.megabytes)], stdout=subprocess.DEVNULL, check=True)
    commands = runs(work, options.tool, options.jobs)
    if options.callgrind:
        figures = {name: instructions(command, work) for name, command in commands.items()}
        unit = "instructions"
    else:
        times = {name: [] for name in commands}
        for _ in range(options.rounds):
            for name, command in commands.items():
                times[name].append(timed(command))
        figures = {name: statistics.median(values) for name, values in times.items()}
        unit = "s (median of %d)" % options.rounds
    reference = figures["--check"]
    for name, figure in figures.items():
        print("%-24s %14.6g %s  %.3f x --check" % (name, figure, unit, figure / reference))
    return 0 if figures["--check --report"] <= LIMIT * reference else 1


if __name__ == "__main__":
    sys.exit(main())
