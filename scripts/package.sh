#!/usr/bin/env bash
# Makes the packages, in build-package/ (or FOLDER): the Debian packages of
# the Linux program, align and align-dbgsym, built by dpkg-buildpackage from
# debian/ with the distribution's flags and every test; and the ZIP of each
# Windows build. Installs first what is missing (scripts/build-packages.txt,
# package-packages.txt, windows-build-packages.txt and the build
# dependencies in debian/control).
# usage: scripts/package.sh [--deb-only] [FOLDER]
# DEBFULLNAME and DEBEMAIL, where set, name the maintainer in place of the
# one in debian/control.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deb_only=false
if [[ "${1:-}" == --deb-only ]]; then
  deb_only=true
  shift
fi
out="$(realpath -m "${1:-$root/build-package}")"

lists=("$root/scripts/build-packages.txt" "$root/scripts/package-packages.txt")
$deb_only || lists+=("$root/scripts/windows-build-packages.txt")
"$root/scripts/ensure-packages.sh" "${lists[@]}"
"$root/scripts/ensure-packages.sh" --build-depends
cd "$root"

# dpkg-buildpackage writes beside the tree it builds: build a copy of the
# source tree (what git tracks or would, else all but the build folders),
# with every file dated by the changelog, as a fresh clone would be alike.
version="$(dpkg-parsechangelog -S Version)"
epoch="$(dpkg-parsechangelog -S Timestamp)"
tree="$out/source/align-$version"
rm -rf "$out"
mkdir -p "$tree"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard
else
  find . -path './build*' -prune -o -type f -print0
fi | while IFS= read -r -d '' file; do
  [[ -e "$file" ]] && printf '%s\0' "$file"  # not a file deleted from the work tree
done | tar --null -T - -cf - | tar -xf - -C "$tree"
if [[ -n "${DEBEMAIL:-}" ]]; then
  maintainer="${DEBFULLNAME:-$DEBEMAIL} <$DEBEMAIL>"
  sed -i "s/^Maintainer: .*/Maintainer: $maintainer/" "$tree/debian/control"
  sed -i "s/^ -- .* <[^>]*>  / -- $maintainer  /" "$tree/debian/changelog"
fi
find "$tree" -exec touch -h -d "@$epoch" {} +

echo "== dpkg-buildpackage in $tree (log: ${out#"$root"/}/build.log)"
if ! (cd "$tree" && dpkg-buildpackage -us -uc -b -j"$(nproc)") >"$out/build.log" 2>&1; then
  tail -n 60 "$out/build.log"
  echo "dpkg-buildpackage failed: see $out/build.log"
  exit 1
fi
grep -E '^(100% tests passed|[0-9]+% tests passed).*' "$out/build.log" || true
mv "$out"/source/*.deb "$out"/source/*.buildinfo "$out"/source/*.changes "$out"/

if ! $deb_only; then
  for build in windows-i686:build-win32 windows-x86_64:build-win64; do
    cmake --workflow --preset "${build%%:*}" >/dev/null
    cpack --config "${build##*:}/CPackConfig.cmake" -B "$out" >/dev/null
  done
  rm -rf "$out/_CPack_Packages"
fi
ls -1 "$out"/*.deb "$out"/*.zip 2>/dev/null
