#!/usr/bin/env bash
# Counts the aarch64 instructions per byte of the engine (which takes the
# word scan's portable path there) and of a bare byte-wise word split of the
# same text, under qemu-aarch64-static: one instruction per translation
# block (-singlestep), each execution logged (-d nochain,exec) and counted.
# Each figure is the count of a run of 3 passes less that of 1 pass, over the
# bytes of 2 passes, so that loading the tables and the text counts not.
#
#   make arm64 && scripts/count-arm-instructions.sh TEXT PARAMS
#
# Keep TEXT small (a few hundred KB): every instruction writes a line.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORKRN_ARM64_BUILD:-$root/build/arm64}
[[ $# -eq 2 ]] || { echo "usage: $0 TEXT PARAMS" >&2; exit 2; }
text=$1
params=$2

work=$(mktemp -d /tmp/zorkrn-arm-count.XXXXXX)
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target ZORKRNItfTextUtilities >/dev/null
export_dirs=()
while IFS= read -r header; do export_dirs+=(-I "$(dirname "$header")"); done \
  < <(find "$build" -name '*Export.h')
aarch64-linux-gnu-g++ -std=c++17 -O2 -Wall -Wextra -I "$root/include" -I "$root/foundation" \
  -I "$root/ZORKRNItfTextUtilities.m/src" "${export_dirs[@]}" "$root/bench/engine_passes.cpp" \
  -L "$build/lib" -lZORKRNItfTextUtilities -lMYXCORE -Wl,-rpath,"$build/lib" -o "$work/engine_passes"

# count PASSES MODE: the instructions of one run.
count() {
  mkfifo "$work/log"
  grep -c '^Trace' <"$work/log" >"$work/count" &
  qemu-aarch64-static -L /usr/aarch64-linux-gnu -singlestep -d nochain,exec -D "$work/log" \
    "$work/engine_passes" "$text" "$params" "$1" "$2" >/dev/null
  wait
  rm -f "$work/log"
  cat "$work/count"
}

bytes=$(wc -c <"$text")
for mode in split engine; do
  one=$(count 1 "$mode")
  three=$(count 3 "$mode")
  echo "$mode: $(echo "($three - $one) / 2 / $bytes" | bc -l | xargs printf '%.2f') instructions per byte"
done
