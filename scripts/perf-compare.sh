#!/usr/bin/env bash
# Runs zorkrn-migrate and the usual alternatives side by side on one
# generated tree of C++ sources and prints each one's speed and its ratio to
# the floor, `cat` of the tree to /dev/null.
#
#   scripts/perf-compare.sh [WORKDIR]
#
# WORKDIR receives the tree (kept for the next run); without it a temporary
# folder is used and removed. Environment: CORPUS (generated, the default, or
# real: the C++ headers installed on the machine, as generate-real-corpus.py
# builds them, written COPIES times, default 1), MEGABYTES (generated tree
# size, default 120),
# ZORKRN_MIGRATE (the program, default build/dev/tools/zorkrn-migrate/zorkrn-migrate),
# SED_SLICE_FILES (files given to sed, default 20), REPEAT (best of, default 3).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tool=${ZORKRN_MIGRATE:-$root/build/dev/tools/zorkrn-migrate/zorkrn-migrate}
megabytes=${MEGABYTES:-120}
sed_slice_files=${SED_SLICE_FILES:-20}
repeat=${REPEAT:-3}
cores=$(nproc)

if [[ ! -x $tool ]]; then
  echo "no $tool: build it first (make build)" >&2
  exit 2
fi

if [[ $# -ge 1 ]]; then
  work=$1
  mkdir -p "$work"
else
  work=$(mktemp -d /tmp/zorkrn-perf.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi

if [[ ! -f $work/params.par ]]; then
  if [[ ${CORPUS:-generated} == real ]]; then
    echo "building the tree of real C++ headers in $work ..." >&2
    python3 "$root/scripts/generate-real-corpus.py" --out "$work" --copies "${COPIES:-1}" >/dev/null
  else
    echo "generating a tree of $megabytes MB in $work ..." >&2
    python3 "$root/scripts/generate-corpus.py" --out "$work" --megabytes "$megabytes" >/dev/null
  fi
fi
tree=$work/src
params=()
for file in "$work"/params*.par; do params+=(-p "$file"); done

mapfile -d '' files < <(cd "$tree" && find . -type f -print0 | sort -z)
bytes=$(cd "$tree" && cat "${files[@]}" | wc -c)
largest=$(cd "$tree" && find . -type f -printf '%s\n' | sort -n | tail -1)

now() { date +%s.%N; }
# seconds COMMAND...: the best wall time of $repeat runs; the output
# folders are removed before each run, outside the time taken.
seconds() {
  local best="" start end took
  for ((run = 0; run < repeat; run++)); do
    rm -rf "$work/out" "$work/out-perl" "$work/out-sed"
    start=$(now)
    "$@"
    end=$(now)
    took=$(echo "$end - $start" | bc -l)
    if [[ -z $best ]] || (($(echo "$took < $best" | bc -l))); then best=$took; fi
  done
  echo "$best"
}

cat_tree() { (cd "$tree" && cat "${files[@]}" >/dev/null); }
# --no-ignore: a WORKDIR inside a git work tree may lie in an ignored folder.
migrate() { "$tool" "${params[@]}" -q --no-ignore -o "$work/out" -j "$1" "$tree"; }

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
      (my $dir = "'"$work"'/out-perl/$path") =~ s{/[^/]*$}{};
      system("mkdir", "-p", $dir) unless -d $dir;
      open my $out, ">:raw", "'"$work"'/out-perl/$path" or die; print $out $text; close $out;
    }' "$work"/params*.par)
}

# One sed expression per rule (letters and one-word [subst] entries).
sed_script=$work/rules.sed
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
      }' "$work"/params*.par >"$sed_script"
}

# The sed script on a slice of the files.
sed_rules() {
  mkdir -p "$work/out-sed"
  local index
  for ((index = 0; index < sed_slice_files && index < ${#files[@]}; index++)); do
    sed -E -f "$sed_script" "$tree/${files[$index]}" >"$work/out-sed/$index"
  done
}
slice_bytes=$(cd "$tree" && cat "${files[@]:0:$sed_slice_files}" | wc -c)

write_sed_script
cat_tree  # warm the page cache
echo "tree: $(echo "$bytes / 1000000" | bc -l | xargs printf '%.1f') MB in ${#files[@]} files" \
     "(largest $((largest / 1000)) KB), $cores cores"

floor=$(seconds cat_tree)
one_job=$(seconds migrate 1)
all_cores=$(seconds migrate "$cores")
half_cores=$(seconds migrate $(((cores + 1) / 2)))
repeat=2
perl_time=$(seconds perl_hash)
repeat=1
sed_time=$(seconds sed_rules)

speed() { echo "$1 / $2 / 1000000" | bc -l; }
floor_speed=$(speed "$bytes" "$floor")
row() {
  local label=$1 rate=$2
  printf '%-48s %9.2f MB/s  %6.3f x floor\n' "$label" "$rate" "$(echo "$rate / $floor_speed" | bc -l)"
}
row "cat of the tree to /dev/null (floor)" "$floor_speed"
row "zorkrn-migrate -o, 1 job" "$(speed "$bytes" "$one_job")"
row "zorkrn-migrate -o, $(((cores + 1) / 2)) jobs" "$(speed "$bytes" "$half_cores")"
row "zorkrn-migrate -o, $cores jobs" "$(speed "$bytes" "$all_cores")"
row "perl, one hash lookup per word" "$(speed "$bytes" "$perl_time")"
row "sed -E, one expression per rule ($sed_slice_files files)" "$(speed "$slice_bytes" "$sed_time")"

# N jobs cannot beat the floor: the speed-up target is 0.7 N or what the
# floor leaves, whichever is less.
speedup_target=$(echo "t = 0.7 * $cores; f = $one_job / $floor; if (f < t) f else t" | bc -l)
printf 'ratios: 1 job / perl = %.1f (target >= 15)\n' "$(echo "$perl_time / $one_job" | bc -l)"
printf '        %d jobs / 1 job = %.2f (target >= %.2f: 0.7 x %d, or the floor / 1 job if less)\n' \
  "$cores" "$(echo "$one_job / $all_cores" | bc -l)" "$speedup_target" "$cores"
printf '        %d jobs time / floor time = %.2f (target <= 1.5)\n' "$cores" "$(echo "$all_cores / $floor" | bc -l)"

if [[ -x /usr/bin/time ]]; then
  for jobs in 1 "$cores"; do
    rm -rf "$work/out"
    rss=$(/usr/bin/time -f '%M' "$tool" "${params[@]}" -q --no-ignore -o "$work/out" -j "$jobs" "$tree" 2>&1 >/dev/null | tail -1)
    printf 'peak memory, %d jobs: %.1f MB (jobs x largest file = %.1f MB)\n' "$jobs" \
      "$(echo "$rss / 1000" | bc -l)" "$(echo "$jobs * $largest / 1000000" | bc -l)"
  done
fi
