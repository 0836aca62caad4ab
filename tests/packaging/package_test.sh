#!/usr/bin/env bash
# Builds the packages with CPack, checks the .deb's Debian metadata and
# contents, unpacks it with dpkg-deb -x into a scratch root and runs the tool
# from there: it finds its libraries through its RPATH and migrates the
# bundled example as the built tool does.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR WORK_DIR BUILT_TOOL
set -euo pipefail
build_dir=$1 source_dir=$2 work=$3 built_tool=$4

fail() { echo "$*"; exit 1; }
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build_dir/CMakeCache.txt"; }

rm -rf "$work"
mkdir -p "$work"
(cd "$build_dir" && cpack -G "DEB;TGZ" -B "$work/out") > "$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/out/*.deb) tarballs=("$work"/out/*.tar.gz)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "not one .deb: ${debs[*]}"
[[ ${#tarballs[@]} -eq 1 && -f ${tarballs[0]} ]] || fail "not one .tar.gz: ${tarballs[*]}"
deb=${debs[0]} tarball=${tarballs[0]}

# Debian metadata.
field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
[[ $depends == *"libc6 (>= "* && $depends == *"libstdc++6 (>= "* ]] \
  || fail "Depends lacks the versioned C and C++ runtimes: '$depends'"
[[ $(field Version) == "$(cache CMAKE_PROJECT_VERSION)" ]] || fail "Version is '$(field Version)'"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Package) =~ ^[a-z0-9][a-z0-9+.-]+$ ]] || fail "Package '$(field Package)' is no Debian name"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^\>]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
[[ -n $(field Section) && -n $(field Priority) ]] || fail "no Section or Priority"
[[ $(field Description | wc -l) -ge 3 ]] || fail "the Description has no long part"

# Contents: everything the install rules install, under /usr.
root=$work/root
dpkg-deb -x "$deb" "$root"
libdir=$(cache CMAKE_INSTALL_LIBDIR)
tar -tzf "$tarball" > "$work/tarball.list"
for path in bin/zorkrn-migrate "$libdir/zorkrn-migrate/zorkrn-migrate-git.so" \
            "$libdir/libZORKRNItfTextUtilities.so.1" "$libdir/libMYXCORE.so.1" \
            include/ZORKRNItfTextUtilities/ZORKRNItfTextUtilities.h \
            include/ZORKRNItfTextUtilities/ZORString.h \
            "$libdir/cmake/ZORKRNItfTextUtilities/ZORKRNItfTextUtilitiesConfig.cmake" \
            "$libdir/pkgconfig/ZORKRNItfTextUtilities.pc" share/man/man1/zorkrn-migrate.1.gz \
            share/doc/zorkrn-itf-text-utilities/LICENSE share/doc/zorkrn-itf-text-utilities/checks.md \
            share/doc/zorkrn-itf-text-utilities/reference.md \
            share/doc/zorkrn-itf-text-utilities/parameter-file.md; do
  [[ -e $root/usr/$path ]] || fail "the .deb lacks /usr/$path"
  grep -q "^[^/]*/$path\$" "$work/tarball.list" || fail "the .tar.gz lacks $path"
done

# The unpacked tool loads the unpacked libraries, through its RPATH alone.
tool=$root/usr/bin/zorkrn-migrate
env -u LD_LIBRARY_PATH ldd "$tool" > "$work/ldd.txt"
for library in libZORKRNItfTextUtilities.so.1 libMYXCORE.so.1; do
  grep -q "$library => $root/" "$work/ldd.txt" \
    || fail "$library is not loaded from the scratch root: $(ldd "$tool")"
done
# Nothing unpacked searches the current folder for libraries.
python3 "$source_dir/tests/packaging/runpath_test.py" "$root" > "$work/runpaths.txt" \
  || fail "$(cat "$work/runpaths.txt")"
# libgit2 comes with the git module alone, loaded when a walk meets a work tree.
! grep -q libgit2 "$work/ldd.txt" || fail "the unpacked tool links libgit2: $(cat "$work/ldd.txt")"
[[ $depends == *libgit2* ]] || fail "Depends lacks the git module's libgit2: '$depends'"

# It migrates the bundled example as the built tool does, run from elsewhere.
tree=$(mktemp -d "${TMPDIR:-/tmp}/zorkrn-package-test.XXXXXX")
trap 'rm -rf "$tree"' EXIT
cp -R "$source_dir/examples/src" "$tree/src"
run() { (cd "$tree" && env -u LD_LIBRARY_PATH "$@" -p "$source_dir/examples/migration.par" -q src); }
run "$tool" > "$work/unpacked.diff"
run "$built_tool" > "$work/built.diff"
[[ -s $work/unpacked.diff ]] || fail "the unpacked tool printed no diff"
cmp -s "$work/unpacked.diff" "$work/built.diff" || fail "the unpacked tool's diff differs from the built tool's"
status=0
run "$tool" --check > /dev/null || status=$?
[[ $status -eq 1 ]] || fail "--check of the unpacked tool exited with $status, not 1"
# Its SARIF log's rules link to the checks' page unpacked beside it.
run "$tool" --check --sarif "$work/log.sarif" > /dev/null || true
python3 - "$work/log.sarif" "$root/usr/share/doc/zorkrn-itf-text-utilities/checks.md" <<'PY' \
  || fail "the unpacked tool's SARIF rules do not link to its checks.md"
import json, sys, urllib.parse
rules = json.load(open(sys.argv[1]))["runs"][0]["tool"]["driver"]["rules"]
page = open(sys.argv[2]).read()
for rule in rules:
    uri = urllib.parse.urlsplit(rule["helpUri"])
    assert urllib.parse.unquote(uri.path) == sys.argv[2] and '<a id="%s">' % uri.fragment in page, rule["helpUri"]
PY

# In a work tree it loads its git module from the scratch root and leaves out
# what git ignores.
mkdir "$tree/repo"
cp -R "$source_dir/examples/src" "$tree/repo/src"
git -C "$tree/repo" init -q
changed=$(cd "$tree/repo" && env -u LD_LIBRARY_PATH "$built_tool" -p "$source_dir/examples/migration.par" --check -q src) || true
ignored=${changed%%$'\n'*}
[[ -n $ignored ]] || fail "the example has no file to change"
echo "/$ignored" > "$tree/repo/.gitignore"
unpacked_changed=$(cd "$tree/repo" && LD_DEBUG=files LD_DEBUG_OUTPUT="$work/loader" env -u LD_LIBRARY_PATH \
  "$tool" -p "$source_dir/examples/migration.par" --check -q src) || true
[[ $unpacked_changed == "$(grep -vxF "$ignored" <<< "$changed")" ]] \
  || fail "in a work tree the unpacked tool took '$unpacked_changed', not '$changed' without '$ignored'"
grep -qh "file=$root/usr/$libdir/zorkrn-migrate/zorkrn-migrate-git.so " "$work"/loader.* \
  || fail "the unpacked tool did not load its git module from the scratch root"

# Its manual page renders.
MANWIDTH=80 man -l "$root/usr/share/man/man1/zorkrn-migrate.1.gz" > "$work/man.txt" 2>&1
grep -q "^EXIT STATUS" "$work/man.txt" || fail "the packaged manual page does not render"
echo "package $(basename "$deb"): metadata, contents and the unpacked tool ok (Depends: $depends)"
