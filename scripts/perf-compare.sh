#!/usr/bin/env bash
# Measures zorkrn-migrate against floors measured in the same run: a program
# that reads every selected file with N threads and does nothing else, and
# one that copies them to a new tree the same way, each file made by its name
# or without a name and linked in, whichever is faster in the round
# (zorkrn-perf-floor). The machine's own scaling is measured too: the same
# fixed work, held in the cache, on 1 and on N threads. The
# runs are interleaved, round after round, and each figure is the median over
# the rounds of its ratio to the reference measured in the same round.
#
#   scripts/perf-compare.sh [WORKDIR]
#
# Corpora: `generated` (scripts/generate-corpus.py, MEGABYTES, default 120)
# and `real` (the C++ headers installed on the machine, some class names
# given letters, as scripts/generate-real-corpus.py builds them, written
# COPIES times, default 4: about 140 MB in 10,500 files), and `real-large`
# (the same tree, written once, with tables of 100,000 letters: the
# sources' own and more, named nowhere in them). WORKDIR keeps them for the
# next run; without it a temporary folder is used and removed.
# Environment: ZORKRN_BUILD (default build/dev), ROUNDS (default 5),
# CORPORA (default "generated real real-large"; CORPUS=real says the same as
# CORPORA=real), SED_SLICE_FILES (default 20),
# SED_MAX_RULES (default 10000: sed runs only for smaller tables),
# TOOL_ARGS (more options for every run of the tool, after -q --no-warn=all,
# e.g. "--warn all" to measure it with every check).
# Under `taskset -c 0,1` "all cores" means the two cores allowed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORKRN_BUILD:-$root/build/dev}
tool=${ZORKRN_MIGRATE:-$build/bin/zorkrn-migrate}
floor_program=${ZORKRN_PERF_FLOOR:-$build/tools/perf-floor/zorkrn-perf-floor}
megabytes=${MEGABYTES:-120}
rounds=${ROUNDS:-5}
corpora=${CORPORA:-${CORPUS:-generated real real-large}}
sed_slice_files=${SED_SLICE_FILES:-20}
cores=$(nproc)
read -r -a tool_args <<<"${TOOL_ARGS:-}"

for program in "$tool" "$floor_program"; do
  if [[ ! -x $program ]]; then
    echo "no $program: build it first (make build)" >&2
    exit 2
  fi
done

if [[ $# -ge 1 ]]; then
  # Absolute: the perl and sed steps run inside the tree.
  mkdir -p "$1"
  work=$(cd "$1" && pwd)
else
  work=$(mktemp -d /tmp/zorkrn-perf.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi

job_counts=()
for jobs in 1 2 4 8; do ((jobs < cores)) && job_counts+=("$jobs"); done
job_counts+=("$cores")

# prepare CORPUS: generates the corpus into $work/CORPUS once.
prepare() {
  local dir=$work/$1
  [[ -f $dir/params.par ]] && return 0
  case $1 in
    generated)
      echo "generating a tree of $megabytes MB in $dir ..." >&2
      python3 "$root/scripts/generate-corpus.py" --out "$dir" --megabytes "$megabytes" >/dev/null ;;
    real)
      echo "building the tree of real C++ headers in $dir ..." >&2
      python3 "$root/scripts/generate-real-corpus.py" --out "$dir" --copies "${COPIES:-4}" >/dev/null ;;
    real-large)
      echo "building the tree of real C++ headers with 100,000 letters in $dir ..." >&2
      python3 "$root/scripts/generate-real-corpus.py" --out "$dir" --letters 100000 >/dev/null ;;
    *) echo "unknown corpus $1" >&2; return 1 ;;
  esac
}

# The same renames with one hash lookup per word: letters to their new
# names, [subst] words (those that are one plain word) to their replacements.
perl_hash() {
  (cd "$tree" && printf '%s\0' "${files[@]}" | perl -0 -e '
    my %h; my $section = "";
    for my $par (@ARGV) {
      open my $in, "<", $par or die "$par: $!";
      while (<$in>) {
        if (/^\[(\w+)\]/) { $section = $1; next }
        if ($section =~ /^(interfaced|renamed)$/ && /^(\w+)\s+(Public|Protected)/) {
          my ($name, $vis) = ($1, $2); (my $cut = $name) =~ s/^ZOR//;
          my $tag = $vis eq "Public" ? "KRN" : "VRN";
          $h{$name} = ($section eq "interfaced" ? "ZORI" : "ZOR") . $tag . $cut;
        } elsif ($section eq "subst" && /^(\w+)\s+(\S+)/) { $h{$1} = $2 }
      }
    }
    local $/ = "\0";
    while (my $path = <STDIN>) {
      chomp $path;
      open my $in, "<:raw", $path or die "$path: $!"; local $/; my $text = <$in>; close $in;
      $text =~ s/(\w+)/exists $h{$1} ? $h{$1} : $1/ge;
      (my $dir = "'"$out"'/$path") =~ s{/[^/]*$}{};
      system("mkdir", "-p", $dir) unless -d $dir;
      open my $out, ">:raw", "'"$out"'/$path" or die; print $out $text; close $out;
    }' "${pars[@]}")
}

# One sed expression per rule (letters and one-word [subst] entries).
write_sed_script() {
  awk '
    /^\[/ { section = $0; next }
    section ~ /^\[(interfaced|renamed)\]/ && $1 ~ /^[A-Za-z0-9_]+$/ {
      cut = $1; sub(/^ZOR/, "", cut)
      new = (section == "[interfaced]" ? "ZORI" : "ZOR") ($2 == "Public" ? "KRN" : "VRN") cut
      printf "s/\\<%s\\>/%s/g\n", $1, new
    }
    section == "[subst]" && $1 ~ /^[A-Za-z0-9_]+$/ && $2 !~ /[\/&\\]/ {
      printf "s/\\<%s\\>/%s/g\n", $1, $2
    }' "${pars[@]}" >"$1"
}

sed_rules() {
  local index
  mkdir -p "$out"
  for ((index = 0; index < sed_slice_files && index < ${#files[@]}; index++)); do
    sed -E -f "$work/rules.sed" "$tree/${files[$index]}" >"$out/$index"
  done
}

read_floor() { "$floor_program" read "$1" "$tree" "$list"; }
copy_floor() { "$floor_program" copy "$1" "$tree" "$list" "$out"; }
copy_unnamed_floor() { "$floor_program" copy-unnamed "$1" "$tree" "$list" "$out"; }
compute() { "$floor_program" compute "$1"; }
# The runs measure the migration without its checks (--no-warn=all; -q alone
# still runs those that can fail the run); --check ends with 1 when it finds
# files to change, any mode with 5 when a check that TOOL_ARGS turns on
# found an error. --no-ignore: a WORKDIR inside a git work tree may lie in an
# ignored folder.
tool_ok() { local status=$?; ((status == 0 || status == 1 || status == 5)); }
check() { "$tool" "${params[@]}" -q --no-warn=all "${tool_args[@]}" --no-ignore --check -j "$1" "$tree" >/dev/null || tool_ok; }
# Without a job count, -o runs with its default: all cores, shared with its writers.
migrate() { "$tool" "${params[@]}" -q --no-warn=all "${tool_args[@]}" --no-ignore -o "$out" ${1:+-j "$1"} "$tree" || tool_ok; }

# timed LABEL COMMAND...: one run; the output folder is removed before it,
# outside the time taken. Appends "corpus round label seconds" to $times.
timed() {
  local label=$1 start end
  shift
  rm -rf "$out"
  start=$EPOCHREALTIME
  "$@"
  end=$EPOCHREALTIME
  echo "$corpus $round $label $start $end" >>"$times"
}

times=$work/times.txt
: >"$times"
measured=()
for corpus in $corpora; do
  prepare "$corpus"
  measured+=("$corpus")
  tree=$work/$corpus/src
  out=$work/$corpus/out
  list=$work/$corpus/files.list
  pars=("$work/$corpus"/params*.par)
  params=()
  for file in "${pars[@]}"; do params+=(-p "$file"); done
  # The files the tool takes: regular files with its default extensions,
  # hidden names passed over.
  (cd "$tree" && find . -name '.?*' -prune -o -type f \
     -regextype posix-extended -regex '.*\.(h|hh|hpp|hxx|h\+\+|inl|ipp|tcc|c|cc|cpp|cxx|c\+\+)' \
     -print0 | sort -z) >"$list"
  mapfile -d '' files <"$list"
  bytes=$(cd "$tree" && cat "${files[@]}" | wc -c)
  largest=$(cd "$tree" && find . -type f -printf '%s\n' | sort -n | tail -1)
  echo "$corpus: $(echo "$bytes / 1000000" | bc -l | xargs printf '%.1f') MB in ${#files[@]} files" \
       "(largest $((largest / 1000)) KB), $cores cores${TOOL_ARGS:+, tool options: $TOOL_ARGS}" \
       >"$work/$corpus.info"
  read_floor "$cores"  # warm the page cache
  for ((round = 0; round < rounds; round++)); do
    timed read_all read_floor "$cores"
    timed check_all check "$cores"
    timed copy_named_all copy_floor "$cores"
    timed copy_unnamed_all copy_unnamed_floor "$cores"
    # Which of the two -o runs follows the copies (whose writes the kernel
    # still flushes) changes from round to round.
    if ((round % 2 == 0)); then
      timed o_all migrate ""
      timed o_jobs_all migrate "$cores"
    else
      timed o_jobs_all migrate "$cores"
      timed o_all migrate ""
    fi
    for jobs in "${job_counts[@]}"; do timed "check_j$jobs" check "$jobs"; done
    for jobs in "${job_counts[@]}"; do timed "read_j$jobs" read_floor "$jobs"; done
    for jobs in "${job_counts[@]}"; do timed "compute_j$jobs" compute "$jobs"; done
    timed o_j1 migrate 1
    timed perl perl_hash
  done
  round=0
  write_sed_script "$work/rules.sed"
  # sed takes minutes a file with 100,000 expressions: only smaller tables.
  if (($(wc -l <"$work/rules.sed") <= ${SED_MAX_RULES:-10000})); then timed sed sed_rules; fi
  slice_bytes=$(cd "$tree" && cat "${files[@]:0:$sed_slice_files}" | wc -c)
  echo "$corpus bytes $bytes $slice_bytes" >>"$work/$corpus.info"
  if [[ -x /usr/bin/time ]]; then
    for jobs in 1 "$cores"; do
      rm -rf "$out"
      rss=$(/usr/bin/time -f '%M' "$tool" "${params[@]}" -q --no-warn=all "${tool_args[@]}" --no-ignore -o "$out" -j "$jobs" "$tree" 2>&1 >/dev/null | tail -1)
      echo "$corpus memory $jobs $rss $largest" >>"$work/$corpus.info"
    done
  fi
  rm -rf "$out"
done

for corpus in "${measured[@]}"; do
  python3 - "$corpus" "$times" "$work/$corpus.info" "$cores" "${job_counts[@]}" <<'EOF'
import statistics
import sys

corpus, times_path, info_path, cores = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
job_counts = [int(jobs) for jobs in sys.argv[5:]]
runs = {}  # label -> {round: seconds}
for line in open(times_path):
    name, round_, label, start, end = line.split()
    if name == corpus:
        runs.setdefault(label, {})[int(round_)] = float(end) - float(start)
# The copy floor of a round is the faster of its two ways of making files.
runs["copy_all"] = {r: min(runs["copy_named_all"][r], runs["copy_unnamed_all"][r]) for r in runs["copy_named_all"]}
info = open(info_path).read().splitlines()
print(info[0])
size, slice_size = (int(x) for x in next(l for l in info if " bytes " in l).split()[2:4])

def median_ratio(label, reference):
    return statistics.median(runs[label][r] / runs[reference][r] for r in runs[label])

def median_seconds(label):
    return statistics.median(runs[label].values())

def megabytes_per_second(label, bytes_=size):
    return bytes_ / median_seconds(label) / 1e6

rows = [
    ("parallel read, %d threads (floor of --check)" % cores, "read_all"),
    ("parallel copy, %d threads (floor of -o)" % cores, "copy_all"),
    ("  of it: each file made by its name", "copy_named_all"),
    ("  of it: each file made without a name, linked in", "copy_unnamed_all"),
    ("zorkrn-migrate --check, %d jobs" % cores, "check_all"),
    ("zorkrn-migrate -o, all cores (its default jobs)", "o_all"),
    ("zorkrn-migrate -o, %d jobs" % cores, "o_jobs_all"),
] + [("zorkrn-migrate --check, %d job%s" % (j, "" if j == 1 else "s"), "check_j%d" % j)
     for j in job_counts if j != cores] + [
    ("zorkrn-migrate -o, 1 job", "o_j1"),
    ("perl, one hash lookup per word", "perl"),
]
rounds = len(runs["read_all"])
print("%-52s %10s   (medians of %d rounds)" % ("", "MB/s", rounds))
for title, label in rows:
    print("%-52s %10.1f" % (title, megabytes_per_second(label)))
if "sed" in runs:
    print("%-52s %10.3f   (%s)" % ("sed -E, one expression per rule", megabytes_per_second("sed", slice_size),
                                     "a slice of the files, one run"))
else:
    print("%-52s %10s   (more rules than SED_MAX_RULES)" % ("sed -E, one expression per rule", "-"))

def verdict(ok):
    return "met" if ok else "NOT MET"

check_ratio = median_ratio("check_all", "read_all")
copy_ratio = median_ratio("o_all", "copy_all")
every_core_copy_ratio = median_ratio("o_jobs_all", "copy_all")
perl_ratio = 1 / median_ratio("o_j1", "perl")
print("figures (median over the rounds of the ratio within each round):")
print("  --check, %d jobs / parallel read:  %5.2f x the floor's time  (goal <= 1.5: %s)"
      % (cores, check_ratio, verdict(check_ratio <= 1.5)))
print("  -o, all cores / parallel copy:     %5.2f x the floor's time  (goal <= 1.5: %s)"
      % (copy_ratio, verdict(copy_ratio <= 1.5)))
print("  -o, %d jobs / parallel copy:       %5.2f x the floor's time  (a migration thread on every core, "
      "and the writers beside them)" % (cores, every_core_copy_ratio))
# N jobs scale "until the floor": 0.7 x N as fast as one job, or at the floor
# of N jobs, which is the read with N threads, within the 1.5 x of the floor
# goal. The stricter reading, the time of the read with all cores itself, is
# printed beside it.
floor_speedup = statistics.median(runs["check_j1"][r] / runs["read_all"][r] for r in runs["check_j1"])
for jobs in job_counts[1:]:
    speedup = 1 / median_ratio("check_j%d" % jobs, "check_j1")
    at_floor = median_ratio("check_j%d" % jobs, "read_j%d" % jobs)
    read_speedup = 1 / median_ratio("read_j%d" % jobs, "read_j1")
    strict_target = min(0.7 * jobs, floor_speedup)
    machine = jobs * statistics.median(runs["compute_j1"][r] / runs["compute_j%d" % jobs][r]
                                       for r in runs["compute_j1"])
    print("  --check, %2d jobs / 1 job:         %5.2f x as fast  (goal >= %.2f = 0.7 x %d, or at most 1.5 x"
          " the %d-thread read, here %.2f x: %s; the %d-thread read itself: %.2f x as fast as 1 thread;"
          " the same work on %d threads of this machine: %.2f x; by the stricter reading, >= %.2f: %s)"
          % (jobs, speedup, 0.7 * jobs, jobs, jobs, at_floor,
             verdict(speedup >= 0.7 * jobs or at_floor <= 1.5), jobs, read_speedup, jobs, machine,
             strict_target, verdict(speedup >= strict_target)))
print("  -o, 1 job / perl:                  %5.1f x as fast  (goal >= 20: %s)"
      % (perl_ratio, verdict(perl_ratio >= 20)))
for line in info:
    if " memory " in line:
        _, _, jobs, rss, largest = line.split()
        print("peak memory, %s jobs: %.1f MB (jobs x largest file = %.1f MB)"
              % (jobs, int(rss) / 1000, int(jobs) * int(largest) / 1e6))
print()
EOF
done
