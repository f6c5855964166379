#!/usr/bin/env bash
# Formats every C++ file with the checked-in .clang-format.
#   tools/format.sh          rewrite the files
#   tools/format.sh --check  change nothing; fail when any file is not formatted
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || bash tools/setup.sh clang-format
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
((${#files[@]})) || exit 0
if [[ "${1:-}" == "--check" ]]; then
    clang-format --dry-run --Werror "${files[@]}"
else
    clang-format -i "${files[@]}"
fi
