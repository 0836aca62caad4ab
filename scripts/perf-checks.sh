#!/usr/bin/env bash
# Measures what the checks and the report cost, and how time and peak memory
# grow with the tree. Each ratio is the median over the rounds of the times
# of two runs made side by side in the same round:
#
#   --check / --check --no-warn=all        (goal 1.5 where most files change,
#                                            1.05 where few change)
#   -o / -o --no-warn=all                  (goal 1.1)
#   --check --report FILE / --check        (goal 1.1)
#
# each with one job and with all cores, on `real` (the C++ headers installed
# on the machine, scripts/generate-real-corpus.py, where most files change)
# and `real-few` (the same headers with a few letters and [subst] entries,
# where few change). Then the peak memory (/usr/bin/time -f %M) and time of
# each mode with the checks on (--check -q, --check, the preview, --stat,
# --report, --sarif, -o, -i on a copy, --merge-reports of three shards'
# reports), all cores, on `real` written 1, 4 and 8 times, against the goal
# of 64 MB + 256 bytes a file, and the growth of both per file and per byte
# from the smallest tree to the largest.
#
#   scripts/perf-checks.sh [WORKDIR]
#
# Environment: ZORKRN_BUILD (default build/dev), ROUNDS (default 5),
# CHECK_CORPORA (default "real real-few"), MEMORY_COPIES (default "1 4 8";
# empty: no memory figures). WORKDIR keeps the corpora for the next run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORKRN_BUILD:-$root/build/dev}
tool=${ZORKRN_MIGRATE:-$build/bin/zorkrn-migrate}
rounds=${ROUNDS:-5}
read -r -a corpora <<<"${CHECK_CORPORA:-real real-few}"
read -r -a memory_copies <<<"${MEMORY_COPIES-1 4 8}"
cores=$(nproc)

if [[ ! -x $tool ]]; then
  echo "no $tool: build it first (make build)" >&2
  exit 2
fi
if [[ $# -ge 1 ]]; then
  mkdir -p "$1"
  work=$(cd "$1" && pwd)
else
  work=$(mktemp -d /tmp/zorkrn-perf-checks.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi

# prepare NAME: the corpus NAME in $work/NAME, made once.
prepare() {
  local dir=$work/$1
  [[ -f $dir/params.par ]] && return 0
  echo "building the corpus $1 in $dir ..." >&2
  case $1 in
    real) python3 "$root/scripts/generate-real-corpus.py" --out "$dir" >/dev/null ;;
    real-few) python3 "$root/scripts/generate-real-corpus.py" --out "$dir" --letter-share 0.002 --substs 3 >/dev/null ;;
    real-x*) python3 "$root/scripts/generate-real-corpus.py" --out "$dir" --copies "${1#real-x}" >/dev/null ;;
    *) echo "unknown corpus $1" >&2; return 1 ;;
  esac
}

# run ARGS...: the tool on the corpus, its listing and diff thrown away;
# 1 (files to change) and 5 (a check's error) are the statuses expected.
run() {
  local status=0
  "$tool" "${params[@]}" --no-ignore "$@" "$tree" >/dev/null 2>&1 || status=$?
  ((status == 0 || status == 1 || status == 5)) || { echo "zorkrn-migrate $* failed: $status" >&2; exit 1; }
}

use() {
  tree=$work/$1/src
  out=$work/$1/out
  params=(-p "$work/$1/params.par")
}

times=$work/check-times.txt
: >"$times"
timed() {
  local label=$1 start end
  shift
  rm -rf "$out"
  start=$EPOCHREALTIME
  run "$@"
  end=$EPOCHREALTIME
  echo "$corpus $round $label $start $end" >>"$times"
}

for corpus in "${corpora[@]}"; do
  prepare "$corpus"
  use "$corpus"
  files=$(find "$tree" -type f | wc -l)
  changing=$("$tool" "${params[@]}" --no-ignore -q --no-warn=all --check "$tree" | wc -l || true)
  echo "$corpus $files $changing" >"$work/$corpus.share"
  run --check -q  # warm the page cache
  for ((round = 0; round < rounds; round++)); do
    for jobs in 1 "$cores"; do
      timed "check_off_j$jobs" --check --no-warn=all -j "$jobs"
      timed "check_on_j$jobs" --check -j "$jobs"
      timed "check_report_j$jobs" --check --report "$work/report.json" -j "$jobs"
      timed "o_off_j$jobs" -o "$out" --no-warn=all -j "$jobs"
      timed "o_on_j$jobs" -o "$out" -j "$jobs"
    done
  done
  rm -rf "$out" "$work/report.json"
done

memory=$work/memory.txt
: >"$memory"
for copies in "${memory_copies[@]}"; do
  corpus=real-x$copies
  prepare "$corpus"
  use "$corpus"
  files=$(find "$tree" -type f | wc -l)
  bytes=$(find "$tree" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
  run --check -q
  for ((shard = 1; shard <= 3; shard++)); do
    run --check -q --shard "$shard/3" --report "$work/shard$shard.json"
  done
  for mode in "--check -q" "--check" "preview" "--stat" "--check --report" "--check --sarif" "-o" "-i" \
    "--merge-reports"; do
    read -r -a args <<<"$mode"
    target=$tree
    case $mode in
      preview) args=() ;;
      *--report) args+=("$work/report.json") ;;
      *--sarif) args+=("$work/report.sarif") ;;
      -o) args+=("$out") ;;
      -i) rm -rf "$work/in-place" && cp -a "$tree" "$work/in-place" && target=$work/in-place ;;
    esac
    rm -rf "$out"
    if [[ $mode == --merge-reports ]]; then
      command=("$tool" --merge-reports "$work"/shard[123].json)
    else
      command=("$tool" "${params[@]}" --no-ignore "${args[@]}" "$target")
    fi
    read -r seconds kilobytes < <(/usr/bin/time -f '%e %M' "${command[@]}" 2>&1 >/dev/null | tail -1)
    echo "$copies $files $bytes $mode $seconds $kilobytes" >>"$memory"
  done
  rm -rf "$out" "$work/in-place" "$work"/report.json "$work"/report.sarif "$work"/shard[123].json
done

python3 - "$times" "$work" "$memory" "$cores" "${corpora[@]}" <<'EOF'
import statistics
import sys

times_path, work, memory_path, cores = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
runs = {}
for line in open(times_path):
    corpus, round_, label, start, end = line.split()
    runs.setdefault((corpus, label), {})[int(round_)] = float(end) - float(start)

def ratio(corpus, label, reference):
    mine, theirs = runs[(corpus, label)], runs[(corpus, reference)]
    return statistics.median(mine[r] / theirs[r] for r in mine)

def verdict(value, goal):
    return "%5.2f (goal <= %.2f: %s)" % (value, goal, "met" if value <= goal else "NOT MET")

for corpus in sys.argv[5:]:
    _, files, changing = open("%s/%s.share" % (work, corpus)).read().split()
    share = int(changing) / int(files)
    check_goal = 1.5 if share > 0.5 else 1.05
    rounds = len(runs[(corpus, "check_off_j1")])
    print("%s: %s files, %s change (%.0f%%); medians of %d rounds of side-by-side ratios"
          % (corpus, files, changing, 100 * share, rounds))
    for jobs in sorted({1, cores}):
        print("  %2d job%s: --check / --check --no-warn=all  %s" % (jobs, " " if jobs == 1 else "s",
              verdict(ratio(corpus, "check_on_j%d" % jobs, "check_off_j%d" % jobs), check_goal)))
        print("           -o / -o --no-warn=all            %s"
              % verdict(ratio(corpus, "o_on_j%d" % jobs, "o_off_j%d" % jobs), 1.1))
        print("           --check --report / --check       %s"
              % verdict(ratio(corpus, "check_report_j%d" % jobs, "check_on_j%d" % jobs), 1.1))
        print("           (--check %.3f s, --check --no-warn=all %.3f s, -o %.3f s)"
              % tuple(statistics.median(runs[(corpus, label % jobs)].values())
                      for label in ("check_on_j%d", "check_off_j%d", "o_on_j%d")))

rows = [line.split() for line in open(memory_path)]
if rows:
    print("peak memory and time, checks on, %d cores (one run each):" % cores)
    by_mode = {}
    for row in rows:
        copies, files, size = int(row[0]), int(row[1]), int(row[2])
        mode, seconds, kilobytes = " ".join(row[3:-2]), float(row[-2]), int(row[-1])
        by_mode.setdefault(mode, []).append((copies, files, size, seconds, kilobytes))
        goal = 64e6 + 256 * files
        print("  %-18s x%d: %6d files, %6.1f MB: %6.1f MB peak, %5.0f bytes a file past 64 MB "
              "(goal %.1f MB, 256: %s), %.2f s"
              % (mode, copies, files, size / 1e6, kilobytes * 1024 / 1e6, (kilobytes * 1024 - 64e6) / files,
                 goal / 1e6, "met" if kilobytes * 1024 <= goal else "NOT MET", seconds))
    for mode, points in by_mode.items():
        if len(points) < 2:
            continue
        (_, f0, b0, s0, k0), (_, f1, b1, s1, k1) = points[0], points[-1]
        print("  %-18s growth: %.0f bytes of memory a file (%.4f a byte), %.1f us a file (%.2f ns a byte)"
              % (mode, (k1 - k0) * 1024 / (f1 - f0), (k1 - k0) * 1024 / (b1 - b0),
                 1e6 * (s1 - s0) / (f1 - f0), 1e9 * (s1 - s0) / (b1 - b0)))
EOF
