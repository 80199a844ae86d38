#!/usr/bin/env bash
# Fails when a C or C++ source file of the tree at ROOT is not laid out as the project's
# .clang-format says, and names each such file. Test fixtures are data, not sources.
# Usage: check_format.sh ROOT
set -euo pipefail
ROOT=$(realpath "$1")
cd "$ROOT"
LOG=$(mktemp)
trap 'rm -f "$LOG"' EXIT

FOLDERS="app bench examples fuzz gui imaging tests tools zonemap"
mapfile -t files < <(find $FOLDERS -path tests/fixtures -prune -o -type f \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print | sort)
((${#files[@]})) || { echo "no source files under $ROOT" >&2; exit 1; }

# One clang-format run over all of them; it names each line it would change.
if ! clang-format --style=file --dry-run --Werror "${files[@]}" >/dev/null 2>"$LOG"; then
  mapfile -t unformatted < <(grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$LOG" | cut -d: -f1 | uniq)
  ((${#unformatted[@]})) || { cat "$LOG" >&2; exit 1; }
  printf 'not formatted: %s\n' "${unformatted[@]}" >&2
  echo "format them with: (cd $ROOT && clang-format -i ${unformatted[*]})" >&2
  exit 1
fi
