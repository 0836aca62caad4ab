#!/usr/bin/env bash
# Checks for the Debian packages that the build and the tests need. Run as
# root, it installs the missing ones (saying which); otherwise it prints the
# apt-get command to run and fails.
#
#   scripts/ensure-deps.sh          the build and the tests
#   scripts/ensure-deps.sh cross    the aarch64 cross build and qemu (make arm64)
set -euo pipefail

case ${1:-} in
  "")
    packages=(
      cmake ninja-build g++ clang libclang-rt-14-dev llvm llvm-14-dev
      googletest libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
      pkg-config git patch perl python3 valgrind bc time libgit2-dev
      pre-commit help2man man-db dpkg-dev file
      python3-jsonschema nlohmann-json3-dev clang-format strace python3-clang-14
      parallel rsync python3-yaml
    ) ;;
  cross)
    # GoogleTest is built from googletest's sources by the cross build.
    packages=(g++-aarch64-linux-gnu qemu-user-static googletest) ;;
  *)
    echo "usage: $0 [cross]" >&2
    exit 2 ;;
esac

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
