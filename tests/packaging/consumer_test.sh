#!/usr/bin/env bash
# Builds a library user's project (tests/packaging/consumer) and runs it, with
# the README's C++ example beside it, started from an unrelated folder.
#   install:      installs the build tree into a fresh prefix and builds
#                 against it through find_package and through pkg-config;
#   subdirectory: builds the library from its sources with add_subdirectory.
# Usage: consumer_test.sh install|subdirectory BUILD_DIR SOURCE_DIR WORK_DIR
set -euo pipefail
mode=$1 build_dir=$2 source_dir=$3 work=$4
consumer_src=$source_dir/tests/packaging/consumer
cxx=${CXX:-c++}

rm -rf "$work"
mkdir -p "$work/elsewhere"

# The README's example, as a reader would copy it.
example=$work/migrate_text.cpp
sed -n '/^## Driving the library from C++/,/^## /p' "$source_dir/README.md" |
  sed -n '/^```cpp$/,/^```$/{/^```/d;p}' > "$example"
grep -q 'int main' "$example" || { echo "no C++ example found in the README"; exit 1; }

# Sanitizer builds link their runtime into the libraries: give the consumer the same flags.
flags=$(sed -n 's/^CMAKE_CXX_FLAGS:STRING=//p' "$build_dir/CMakeCache.txt")

# Runs the consumer and the example from a folder that holds nothing of the project.
run_programs() {
  local consumer=$1 example_program=$2
  (cd "$work/elsewhere" && "$consumer")
  local expected=$'ZORIKRNBody* body = ZORKRNCreateBody();\nint n = list.CountBodies();'
  local actual
  # The example's substitution records stay in its tables until the process
  # ends (the library has no call that frees them): no leak check for it.
  actual=$(cd "$work/elsewhere" && ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 \
           "$example_program" "$source_dir/examples/migration.par")
  if [[ "$actual" != "$expected" ]]; then
    printf 'the README example printed:\n%s\ninstead of:\n%s\n' "$actual" "$expected"
    exit 1
  fi
  echo "README example: ok"
}

configure_and_build() {
  cmake -S "$consumer_src" -B "$work/cmake-build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_CXX_FLAGS="$flags" -DZORKRN_EXAMPLE_SOURCE="$example" "$@" > "$work/configure.log"
  cmake --build "$work/cmake-build" -j 2 > "$work/build.log" || { cat "$work/build.log"; exit 1; }
}

case $mode in
  install)
    prefix=$work/prefix
    cmake --install "$build_dir" --prefix "$prefix" > "$work/install.log"
    for header in ZORKRNItfTextUtilities.h ZORKRNParamReader.h ZORKRNReplaceParamReader.h \
                  ZORKRNLetterAndItf.h ZORKRNWordToReplace.h ZORKRNParamFileReading.h \
                  ZORKRNItfTextUtilitiesExport.h \
                  ZORString.h ZORSysSimpleHashTable.h ZORListValZORString.h ZORFatalError.h \
                  MYXCOREExport.h; do
      test -f "$prefix/include/ZORKRNItfTextUtilities/$header" || { echo "missing header $header"; exit 1; }
    done

    configure_and_build -DCMAKE_PREFIX_PATH="$prefix"
    run_programs "$work/cmake-build/consumer" "$work/cmake-build/example"

    pc_dir=$(dirname "$(find "$prefix" -name ZORKRNItfTextUtilities.pc)")
    pc_flags=$(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs ZORKRNItfTextUtilities)
    for program in consumer example; do
      source=$consumer_src/consumer.cpp
      [[ $program == example ]] && source=$example
      # shellcheck disable=SC2086
      "$cxx" -std=c++17 $flags "$source" -o "$work/$program-pc" $pc_flags
    done
    run_programs "$work/consumer-pc" "$work/example-pc"
    ;;
  subdirectory)
    configure_and_build -DZORKRN_SOURCE_DIR="$source_dir"
    # Inside another project the library builds alone: no tests, tool or install rules.
    if [[ -e "$work/cmake-build/ZORKRNItfTextUtilities/tools" || -e "$work/cmake-build/ZORKRNItfTextUtilities/tests" ]] \
       || grep -rq 'file(INSTALL' --include=cmake_install.cmake "$work/cmake-build/ZORKRNItfTextUtilities"; then
      echo "add_subdirectory built more than the libraries"
      exit 1
    fi
    run_programs "$work/cmake-build/consumer" "$work/cmake-build/example"
    ;;
  *)
    echo "unknown mode $mode"
    exit 2
    ;;
esac
