#!/usr/bin/env bash
# A plain git pre-commit hook that fails while a staged C or C++ file is left
# to migrate. It checks the staged contents (not the working copies): the
# staged files are copied out of the index into a scratch folder and named
# to `zorkrn-migrate --check` there, which takes those with a C or C++
# extension and lists the ones that would change.
#
# Install: cp scripts/pre-commit-hook.sh .git/hooks/pre-commit
# The parameter file is migration.par in the top folder, or what
# `git config zorkrn-migrate.params PATH` (relative to the top folder) says.
set -euo pipefail

top=$(git rev-parse --show-toplevel)
params=$(git config --get zorkrn-migrate.params || echo migration.par)
case $params in /*) ;; *) params=$top/$params ;; esac

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zorkrn-pre-commit.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cd "$top"
git diff --cached --name-only -z --diff-filter=ACMR > "$scratch/staged"
[[ -s $scratch/staged ]] || exit 0
git checkout-index --prefix="$scratch/tree/" -z --stdin < "$scratch/staged"

status=0
listing=$(cd "$scratch/tree" &&
          zorkrn-migrate --check --quiet --params "$params" -0 --files-from "$scratch/staged") \
  || status=$?
if [[ $status -eq 1 && -n $listing ]]; then
  echo "zorkrn-migrate: staged files left to migrate:" >&2
  echo "$listing" >&2
fi
exit "$status"
