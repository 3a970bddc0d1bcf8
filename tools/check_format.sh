#!/usr/bin/env bash
# Fails, naming the places, when clang-format (with the project's .clang-format) would change a
# tracked C++ file (*.h, *.cpp, *.inc). tools/test.sh runs it first; fix with clang-format -i.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.h' '*.cpp' '*.inc')
if [ ${#files[@]} -gt 0 ]; then
  clang-format --dry-run --Werror "${files[@]}"
fi
echo "format check: ${#files[@]} files formatted"
