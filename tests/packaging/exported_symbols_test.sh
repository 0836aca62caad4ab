#!/usr/bin/env bash
# Compares the dynamic symbols that the module defines, demangled, with the
# list of the exported API: nothing missing, nothing extra. Type information
# of function types, which the undefined-behaviour sanitizer emits, is no API.
# Usage: exported_symbols_test.sh LIBRARY EXPECTED_LIST
set -euo pipefail
library=$1 expected=$2

actual=$(nm -D --defined-only "$library" | awk '{ $1 = ""; $2 = ""; sub(/^  /, ""); print }' \
         | grep -v -E '^(_init|_fini|_edata|_end|__bss_start)$' | c++filt \
         | grep -v -E '^typeinfo (name )?for [^(]*\(.*\)$' | sort -u)
wanted=$(grep -v -E '^(#|$)' "$expected" | sort -u)

if [[ "$actual" != "$wanted" ]]; then
  echo "exported symbols differ from $expected (< expected only, > exported only):"
  diff <(echo "$wanted") <(echo "$actual") || true
  exit 1
fi
echo "all $(echo "$actual" | wc -l) exported symbols as listed"
