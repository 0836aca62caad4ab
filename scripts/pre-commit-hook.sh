#!/usr/bin/env bash
# A plain git pre-commit hook that fails while a staged C or C++ file is left
# to migrate. It checks the staged contents (not the working copies): they
# are copied out of the index into a scratch folder, and the listing of
# `zorkrn-migrate --check` is given back with the repository's paths.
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
git diff --cached --name-only -z --diff-filter=ACMR |
  git checkout-index --prefix="$scratch/" -z --stdin

status=0
# --no-ignore: every staged file is checked, also where TMPDIR lies in a work tree.
listing=$(cd "$scratch" && zorkrn-migrate --check --quiet --no-ignore --params "$params" .) || status=$?
if [[ $status -eq 0 ]]; then
  exit 0
fi
if [[ $status -eq 1 && -n $listing ]]; then
  echo "zorkrn-migrate: staged files left to migrate:" >&2
  sed 's|^\./||' <<<"$listing" >&2
fi
exit "$status"
