#!/usr/bin/env bash
# The SARIF validator (the SARIF Multitool, at the version package.json and
# package-lock.json pin), installed by npm into a cache folder outside the
# checkout, once for each lock file:
#
#   tests/sarif/multitool.sh install   installs it if needed, prints its folder
#   tests/sarif/multitool.sh where     prints its folder, or fails if it is not installed
#   tests/sarif/multitool.sh validate LOG...
#                                      installs it if needed, then validates each
#                                      log with the rules of SARIF and of GitHub's
#                                      code scanning: fails on any error, prints
#                                      every finding
#
# ZORKRN_CACHE_DIR chooses the cache (default: $XDG_CACHE_HOME or ~/.cache).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${ZORKRN_CACHE_DIR:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}}/zorkrn-migrate
lock=$(sha256sum "$here/package-lock.json" | cut -c1-16)
folder=$cache/sarif-multitool-$lock
package=$folder/node_modules/@microsoft/sarif-multitool-linux

installed() { [[ -x $package/Sarif.Multitool && -f $package/sarif-2.1.0.json ]]; }

install() {
  installed && return 0
  if ! command -v npm > /dev/null; then
    echo "$0: the SARIF validator installs with npm, which is not on PATH (it comes with Node.js)" >&2
    return 1
  fi
  mkdir -p "$cache"
  local work
  work=$(mktemp -d "$cache/.install.XXXXXX")
  cp "$here/package.json" "$here/package-lock.json" "$work/"
  # npm ci takes the lock file's versions and checks their integrity; the
  # package's only install script (chmod u+x) is done here instead.
  (cd "$work" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >&2)
  chmod u+x "$work/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool"
  rm -rf "$folder"
  mv "$work" "$folder"
  installed
}

validate() {
  install
  local status=0 log out
  out=$(mktemp -d "${TMPDIR:-/tmp}/zorkrn-sarif-validate.XXXXXX")
  for log in "$@"; do
    # The validator needs no locale data; without libicu it would not start.
    DOTNET_SYSTEM_GLOBALIZATION_INVARIANT=1 DOTNET_CLI_TELEMETRY_OPTOUT=1 \
      "$package/Sarif.Multitool" validate "$log" --rule-kind "Sarif;Gh" \
      --output "$out/findings.sarif" --log ForceOverwrite >"$out/stdout" 2>&1 || true
    python3 "$here/findings.py" "$log" "$out/findings.sarif" || status=1
  done
  rm -rf "$out"
  return $status
}

case ${1:-} in
  install) install && echo "$package" ;;
  where) installed && echo "$package" ;;
  validate) shift; validate "$@" ;;
  *) echo "usage: $0 install | where | validate LOG..." >&2; exit 2 ;;
esac
