#!/usr/bin/env bash
# Measures builds of the engine against each other with one benchmark
# program: each FOLDER holds a built libZORKRNItfTextUtilities.so.1 (of the
# bench preset), which the loader takes in place of the program's own. The
# builds run in turn, round after round, on one core, and the table gives
# for each workload and build the median over the rounds of the engine's
# speed over the word split's (ratio_to_word_split), each measured in the
# same run, and of vs_small_tables.
#
#   scripts/bench-engine-builds.sh FOLDER...
#
# Keep a build:  mkdir /tmp/before && cp -a build/bench/lib/libZORKRNItfTextUtilities.so* /tmp/before/
# Environment: ROUNDS (default 3), CORE (default 3), FILTER (default
# BM_Migrate), ZORKRN_BENCH (default build/bench/bench/migrate_bench).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bench=${ZORKRN_BENCH:-$root/build/bench/bench/migrate_bench}
rounds=${ROUNDS:-3}
core=${CORE:-3}
filter=${FILTER:-BM_Migrate}
[ $# -ge 1 ] || { echo "usage: $0 FOLDER..." >&2; exit 2; }

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for round in $(seq "$rounds"); do
    for folder in "$@"; do
        LD_LIBRARY_PATH=$folder taskset -c "$core" "$bench" --benchmark_filter="$filter" 2>/dev/null |
            awk -v build="$(basename "$folder")" '/^BM_Migrate\// {
                split($1, name, "/"); ratio = "-"; vs = "-"
                for (field = 2; field <= NF; ++field) {
                    if ($field ~ /^ratio_to_word_split=/) { ratio = substr($field, 21) }
                    if ($field ~ /^vs_small_tables=/) { vs = substr($field, 17) }
                }
                print name[2], build, ratio, vs
            }' >>"$results"
    done
done

# Median of each (workload, build) over the rounds.
sort -k1,1 -k2,2 -s "$results" | awk '
    function median(values, count,    sorted, index1, index2, swap) {
        for (index1 = 1; index1 <= count; ++index1) sorted[index1] = values[index1]
        for (index1 = 1; index1 <= count; ++index1)
            for (index2 = index1 + 1; index2 <= count; ++index2)
                if (sorted[index2] + 0 < sorted[index1] + 0) { swap = sorted[index1]; sorted[index1] = sorted[index2]; sorted[index2] = swap }
        return count % 2 ? sorted[(count + 1) / 2] : (sorted[count / 2] + sorted[count / 2 + 1]) / 2
    }
    function flush() {
        if (key == "") return
        printf "%-26s %-20s %8.3f %8s\n", workload, build, median(ratios, count), vsCount ? sprintf("%.3f", median(vss, vsCount)) : "-"
    }
    BEGIN { printf "%-26s %-20s %8s %8s\n", "workload", "build", "ratio", "vs_small" }
    {
        if ($1 " " $2 != key) { flush(); key = $1 " " $2; workload = $1; build = $2; count = 0; vsCount = 0 }
        ratios[++count] = $3
        if ($4 != "-") vss[++vsCount] = $4
    }
    END { flush() }'
