#!/usr/bin/env bash
# Checks the formatting, then builds the suite in Release and in Sanitize (ASan + UBSan) and
# runs every test of both, including the replay of the fuzz corpora. Run tools/setup.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

tools/check_format.sh

for dir in build/release build/sanitize; do
  echo "== $dir"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
done
