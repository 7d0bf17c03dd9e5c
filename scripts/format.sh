#!/usr/bin/env bash
# Formats every C++ file of the repository with the project's .clang-format (clang-format 14,
# Debian 12's). With --check it changes nothing and fails, naming the files, when any file is
# not formatted: scripts/test.sh runs it that way.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  # clang-format names each file and line it would change; any such line fails the check.
  if ! printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 32 clang-format --dry-run --Werror; then
    echo "not formatted: run scripts/format.sh" >&2
    exit 1
  fi
  echo "formatting: ${#files[@]} files as .clang-format says"
else
  clang-format -i "${files[@]}"
fi
