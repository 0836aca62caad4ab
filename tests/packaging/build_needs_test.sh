#!/usr/bin/env bash
# The build of the library and the tool needs none of the tests' packages:
# a configuration that cannot find GoogleTest leaves the tests out, unless
# the tests are required (make test), where it fails and names the fix.
#   build_needs_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

configure() {  # BUILD_DIR REQUIRED
  cmake -S "$source_dir" -B "$1" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
        -DZORKRN_TESTS_REQUIRED="$2" > "$1.log" 2>&1
}

configure "$work/optional" OFF || fail "the build without GoogleTest does not configure: $(tail -5 "$work/optional.log")"
grep -q 'GoogleTest is not installed: the tests are left out' "$work/optional.log" \
  || fail "no word that the tests are left out: $(cat "$work/optional.log")"
ninja -C "$work/optional" -t targets all > "$work/targets.txt"
grep -q '^bin/zorkrn-migrate:' "$work/targets.txt" || fail "the build without GoogleTest has no tool"
! grep -q 'engine_test' "$work/targets.txt" || fail "the build without GoogleTest still has the tests"

if configure "$work/required" ON; then
  fail "the required tests configured without GoogleTest"
fi
grep -q 'scripts/ensure-deps.sh test' "$work/required.log" \
  || fail "the failure does not name the fix: $(cat "$work/required.log")"
# The README's apt-get line for the build is the build set.
readme_line=$(sed -n '/^sudo apt-get install -y cmake/,/libgit2-dev/p' "$source_dir/README.md" \
              | sed 's/#.*//; s/sudo apt-get install -y//; s/\\//' | tr -s ' \n' '\n' | grep . | sort)
build_set=$(bash "$source_dir/scripts/ensure-deps.sh" --list build | tr ' ' '\n' | sort)
[[ "$readme_line" == "$build_set" ]] || fail "the README's build packages ($readme_line) are not the build set ($build_set)"
echo "ok"
