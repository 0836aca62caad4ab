#!/usr/bin/env bash
# Migrates a tree in SHARDS slices with GNU parallel on the machines that
# SSHLOGIN names (parallel's --sshlogin: "4/build1,4/build2" runs four jobs
# at once on each of two machines; ":", the default, this machine's job
# slots), each machine with the same checkout of the tree in WORKDIR (by
# default the login folder, or here the current one). Each slice writes its
# report and its output tree, which parallel brings back here; then the
# reports are merged into report.json and the trees joined into migrated/.
#
#   SHARDS=8 SSHLOGIN=4/build1,4/build2 WORKDIR=/srv/checkout \
#       examples/shards/parallel.sh migration.par src
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: $0 PARAMS PATH..." >&2; exit 2; }
params=$1
shift
shards=${SHARDS:-4}
places=(--sshlogin "${SSHLOGIN:-:}")
if [[ ${SSHLOGIN:-:} != : ]]; then
    places+=(--return 'shard-{}.json' --return 'migrated-{}')
fi
if [[ -n ${WORKDIR:-} ]]; then
    places+=(--workdir "$WORKDIR")
fi

# -q quotes each word of the command for the shell that runs it there.
parallel "${places[@]}" --will-cite --halt soon,fail=1 -q \
    zorkrn-migrate -q -p "$params" -o 'migrated-{}' --shard '{}/'"$shards" --report 'shard-{}.json' "$@" \
    ::: $(seq "$shards")

reports=()
for shard in $(seq "$shards"); do
    reports+=("shard-$shard.json")
done
zorkrn-migrate --merge-reports "${reports[@]}" > report.json
mkdir -p migrated
for shard in $(seq "$shards"); do
    cp -a "migrated-$shard/." migrated/
done
