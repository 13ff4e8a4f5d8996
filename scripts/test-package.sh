#!/usr/bin/env bash
# Checks the packages that scripts/package.sh made in build-package/:
# lintian finds no error and no warning in them; the Debian packages hold
# and do what they should (tests/install/install_test.py deb); and the same
# tree built again in another folder, build-package-again/, gives the same
# program and the same Debian packages, byte for byte. Installs first what
# is missing (scripts/package-test-packages.txt). Fails when a check fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh" "$root/scripts/build-packages.txt" "$root/scripts/packages.txt" \
  "$root/scripts/package-test-packages.txt"
cd "$root"
status=0

echo "== lintian"
lintian -I --pedantic --fail-on error,warning build-package/*.deb || status=1
echo "== the Debian packages, unpacked"
python3 tests/install/install_test.py deb build-package || status=1

echo "== the same tree, built again in another folder"
scripts/package.sh --deb-only build-package-again >/dev/null
tree="source/align-$(dpkg-parsechangelog -S Version)/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)"
compared=(build-package/*.deb "build-package/$tree/align")
for file in "${compared[@]}"; do
  again="build-package-again/${file#build-package/}"
  if cmp "$file" "$again"; then
    echo "same: ${file#build-package/}"
  else
    status=1
  fi
done
if [[ "$(cd build-package && ls ./*.deb)" != "$(cd build-package-again && ls ./*.deb)" ]]; then
  echo "the two builds made different packages"
  status=1
fi
exit $status
