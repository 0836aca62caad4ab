#!/usr/bin/env bash
# A plain git pre-commit hook that fails while a staged C or C++ file is left
# to migrate, or holds a place that will most likely break the build (an
# error-class hit of the tool's checks). It checks the staged contents (not
# the working copies): the staged files are copied out of the index into a
# scratch folder and named to `zorkrn-migrate --check` there, which takes
# those with a C or C++ extension, lists the ones that would change and
# prints the errors.
#
# Install: cp scripts/pre-commit-hook.sh .git/hooks/pre-commit
# The parameter file is migration.par in the top folder, or what
# `git config zorkrn-migrate.params PATH` (relative to the top folder) says.
# More options for the tool: each value of `git config --add
# zorkrn-migrate.args '--fatal=in-include'`, split at blanks (no quotes, no
# patterns), in the order given.
set -euo pipefail

top=$(git rev-parse --show-toplevel)
params=$(git config --get zorkrn-migrate.params || echo migration.par)
case $params in /*) ;; *) params=$top/$params ;; esac
extra=()
while IFS= read -r value; do
  read -r -a words <<<"$value"
  extra+=(${words[@]+"${words[@]}"})
done < <(git config --get-all zorkrn-migrate.args || true)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zorkrn-pre-commit.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cd "$top"
git diff --cached --name-only -z --diff-filter=ACMR > "$scratch/staged"
[[ -s $scratch/staged ]] || exit 0
git checkout-index --prefix="$scratch/tree/" -z --stdin < "$scratch/staged"

status=0
listing=$(cd "$scratch/tree" &&
          zorkrn-migrate --check --quiet --params "$params" ${extra[@]+"${extra[@]}"} \
                         -0 --files-from "$scratch/staged") \
  || status=$?
if [[ ($status -eq 1 || $status -eq 5) && -n $listing ]]; then
  echo "zorkrn-migrate: staged files left to migrate:" >&2
  echo "$listing" >&2
fi
if [[ $status -eq 1 || $status -eq 5 ]]; then
  if [[ $status -eq 5 ]]; then
    echo "zorkrn-migrate: the errors above will most likely break the build." >&2
  fi
  options=$(printf ' %q' --params "$params" ${extra[@]+"${extra[@]}"})
  cat >&2 <<EOF
zorkrn-migrate: this migrates the staged files in the working copy, in the top
folder, and mends what --fix can (-v names each file it changes; stage them
again after it):
  git diff --cached --name-only -z --diff-filter=ACMR |
    zorkrn-migrate$options -i -v --fix=all -0 --files-from -
EOF
fi
exit "$status"
