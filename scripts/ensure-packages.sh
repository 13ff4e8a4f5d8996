#!/usr/bin/env bash
# Installs the Debian packages of one or more lists in scripts/ (without
# one: building's and the tests', build-packages.txt and packages.txt) that
# are missing, without asking anything, and says which before it installs
# them. Does nothing when all are there.
#   --build-depends: the build dependencies of debian/control instead.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

if [[ "${1:-}" == --build-depends ]]; then
  cd "$here/.."
  if ! unmet="$(dpkg-checkbuilddeps 2>&1)"; then
    echo "installing the build dependencies of debian/control: ${unmet##*: }"
    $sudo apt-get update -qq
    $sudo apt-get build-dep -y -qq ./ >/dev/null
  fi
  exit 0
fi

(($#)) || set -- "$here/build-packages.txt" "$here/packages.txt"
missing=()
for list in "$@"; do
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done < "$list"
done
if ((${#missing[@]})); then
  echo "installing the Debian packages ${missing[*]} (listed in: $(basename -a "$@" | paste -sd ' '))"
  # Packages of another architecture (wine32:i386) need it enabled first.
  for pkg in "${missing[@]}"; do
    arch="${pkg#*:}"
    if [[ "$arch" != "$pkg" ]] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      echo "enabling the $arch architecture for $pkg"
      $sudo dpkg --add-architecture "$arch"
    fi
  done
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
