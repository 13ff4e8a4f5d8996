#!/usr/bin/env bash
# Checks the packages that scripts/package.sh made in build-package/:
# lintian finds no error, warning or information in them; the Debian
# packages hold and do what they should (tests/install/install_test.py deb); and the same
# tree, copied to another folder (build-package-again/tree), gives the same
# programs (scripts/build.sh's, the clang build's, the package build's and
# the Windows builds') and the same packages, byte for byte. Installs first what is missing
# (scripts/package-test-packages.txt). Fails when a check fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh" "$root/scripts/build-packages.txt" "$root/scripts/packages.txt" \
  "$root/scripts/package-test-packages.txt"
cd "$root"
status=0

echo "== lintian"
lintian -I --pedantic --fail-on error,warning,info build-package/*.deb || status=1
echo "== the Debian packages, unpacked"
python3 tests/install/install_test.py deb build-package || status=1

# The second build: a copy in another folder, its files dated now and no
# git around it (an unpacked tarball, a fresh clone alike), built with the
# same commands as the first.
again=build-package-again/tree
echo "== the same tree, copied to $again with other file times, built again"
rm -rf build-package-again
mkdir -p "$again"
scripts/source-files.sh | tar --null -T - -cf - | tar -xf - --touch -C "$again"
build_programs() {  # the README's build command; the clang build as the test command makes it
  scripts/build.sh >/dev/null
  cmake --preset clang -DALIGN_TESTS=ON >/dev/null
  cmake --build --preset clang >/dev/null
}
build_programs
# The tests ran in the first package build; the second skips them
# (nocheck), which must not change what it makes.
(cd "$again" && export GIT_CEILING_DIRECTORIES="$root/build-package-again" \
 && DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" scripts/package.sh && build_programs)
same() {
  if cmp "$1" "$again/$1"; then
    echo "same: $1"
  else
    status=1
  fi
}
for package in build-package/*.deb build-package/*.zip; do same "$package"; done
package_build="build-package/source/align-$(dpkg-parsechangelog -S Version)/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)"
same "$package_build/align"
same "$package_build/explain/align-explain"
for build in build build-clang; do
  same $build/align
  same $build/stripped/align/align
  same $build/explain/align-explain
  same $build/stripped/align-explain/align-explain
done
for build in build-win32 build-win64; do
  same $build/align.exe
  same $build/explain/align-explain.exe
done
if [[ "$(cd build-package && ls)" != "$(cd "$again/build-package" && ls)" ]]; then
  echo "the two builds made different packages"
  status=1
fi
exit $status
