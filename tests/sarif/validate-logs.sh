#!/usr/bin/env bash
# The SARIF logs of runs where every check fires (every-check/), validated by
# the SARIF Multitool (multitool.sh): of --check, of --check --fix=all with
# --fatal=all (mended hits, every level an error), and of --stdout on
# standard input with rules of -e (places in no file). Each must give no
# error. TOOL: the tool to run (default: build/dev/bin/zorkrn-migrate).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$(realpath "${TOOL:-$here/../../build/dev/bin/zorkrn-migrate}")
work=$(mktemp -d "${TMPDIR:-/tmp}/zorkrn-sarif-logs.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A copy, so that the runs name the files as a checkout's top folder would.
cp -R "$here/every-check/." "$work/tree"

expect() {
  local wanted=$1 status=0
  shift
  (cd "$work/tree" && "$tool" "$@" > "$work/stdout" 2> "$work/stderr" < "${INPUT:-/dev/null}") || status=$?
  if [[ $status -ne $wanted ]]; then
    echo "zorkrn-migrate $* exited with $status, not $wanted:" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
}

expect 5 -p every-check.par --check --sarif "$work/check.sarif" src
expect 5 -p every-check.par --check --fix=all --fatal=all \
  --sarif "$work/fixed.sarif" src
INPUT=$here/every-check/src/every.cpp expect 5 -e '[interfaced]' -e 'ZORBody Public' -e 'ZORBody Public' \
  --stdout --sarif "$work/stdin.sarif" -
for log in check fixed stdin; do
  python3 - "$work/$log.sarif" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["runs"][0]["results"]
print("%s: %d results of %d checks" % (sys.argv[1].rsplit("/", 1)[-1], len(results),
                                       len({result["ruleId"] for result in results})))
PY
done
bash "$here/multitool.sh" validate "$work/check.sarif" "$work/fixed.sarif" "$work/stdin.sarif"
