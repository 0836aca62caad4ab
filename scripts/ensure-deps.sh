#!/usr/bin/env bash
# Checks for the Debian packages that one set of the project's targets needs.
# Run as root, it installs the missing ones (saying which); otherwise it
# prints the apt-get command to run and fails.
#
#   scripts/ensure-deps.sh SET...        check (and as root install) the sets
#   scripts/ensure-deps.sh --list SET... print the sets' packages, one line
#
#   build     the library, the tool and its manual page (make build)
#   test      the tests and the corpora they read (make test, make perf)
#   sanitize  the sanitizer builds (make asan, make tsan)
#   fuzz      the libFuzzer targets (make fuzz)
#   bench     the benchmark programs (make bench)
#   format    clang-format (make format, make format-check)
#   package   what CPack's Debian package needs (make package)
#   cross     the aarch64 cross build and qemu (make arm64)
set -euo pipefail

packages_of() {
  case $1 in
    build) echo cmake ninja-build g++ pkg-config python3 help2man gzip \
                libcli11-dev nlohmann-json3-dev libgit2-dev ;;
    # The tests also read real sources: GoogleTest's, libstdc++'s (with g++)
    # and LLVM's headers.
    test) echo googletest libgtest-dev libgmock-dev valgrind strace git patch perl bc time \
               man-db dpkg-dev file pre-commit parallel rsync \
               python3-jsonschema python3-yaml python3-clang-14 llvm-14-dev ;;
    package) echo dpkg-dev file ;;
    sanitize) echo clang libclang-rt-14-dev llvm ;;
    fuzz) echo clang libclang-rt-14-dev llvm ;;
    bench) echo libbenchmark-dev ;;
    format) echo clang-format ;;
    # GoogleTest is built from googletest's sources by the cross build.
    cross) echo g++-aarch64-linux-gnu qemu-user-static googletest ;;
    *) echo "ensure-deps.sh: no set named '$1' (build, test, sanitize, fuzz, bench, format, package, cross)" >&2
       return 2 ;;
  esac
}

list=false
if [[ ${1:-} == --list ]]; then
  list=true
  shift
fi
if [[ $# -eq 0 ]]; then
  echo "usage: $0 [--list] SET... (build, test, sanitize, fuzz, bench, format, package, cross)" >&2
  exit 2
fi
packages=()
for set in "$@"; do
  names=$(packages_of "$set") || exit 2
  read -r -a more <<< "$names"
  packages+=("${more[@]}")
done
if $list; then
  echo "${packages[*]}"
  exit 0
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$package")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "missing Debian packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "installing missing Debian packages: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq >&2  # standard output stays free for `make example | git apply`
apt-get install -y -qq "${missing[@]}" >&2
