#!/usr/bin/env bash
# Prints the files of the source tree, each name ended by a NUL: what git
# tracks or would track (nothing it ignores, nothing deleted), or, outside
# a git work tree, every file but the build folders'.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard
else
  find . -path './build*' -prune -o -type f -print0
fi | while IFS= read -r -d '' file; do
  if [[ -e "$file" ]]; then
    printf '%s\0' "$file"
  fi
done
