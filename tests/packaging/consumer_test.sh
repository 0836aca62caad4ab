#!/usr/bin/env bash
# Installs the build tree into a fresh prefix, then builds and runs the
# consumer program against it twice: through find_package and through
# pkg-config. Usage: consumer_test.sh BUILD_DIR CONSUMER_SOURCE WORK_DIR
set -euo pipefail
build_dir=$1 consumer_src=$2 work=$3
cxx=${CXX:-c++}

rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" > "$work/install.log"

for header in ZORKRNItfTextUtilities.h ZORKRNParamReader.h ZORKRNReplaceParamReader.h \
              ZORKRNLetterAndItf.h ZORKRNWordToReplace.h ZORKRNParamFileReading.h ZORString.h ZORSysSimpleHashTable.h \
              ZORListValZORString.h ZORFatalError.h; do
  test -f "$prefix/include/ZORKRNItfTextUtilities/$header" || { echo "missing header $header"; exit 1; }
done

# Sanitizer builds link their runtime into the libraries: give the consumer the same flags.
flags=$(sed -n 's/^CMAKE_CXX_FLAGS:STRING=//p' "$build_dir/CMakeCache.txt")

cmake -S "$consumer_src" -B "$work/cmake-build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_PREFIX_PATH="$prefix" > "$work/configure.log"
cmake --build "$work/cmake-build" > "$work/build.log"
"$work/cmake-build/consumer"

pc_dir=$(dirname "$(find "$prefix" -name ZORKRNItfTextUtilities.pc)")
# shellcheck disable=SC2046
"$cxx" -std=c++17 $flags "$consumer_src/consumer.cpp" -o "$work/consumer-pc" \
       $(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs ZORKRNItfTextUtilities)
"$work/consumer-pc"
