#!/usr/bin/env bash
# Builds and runs the demonstration program on the sample data in data/. It writes its report
# to zebdemo-report/ and prints a summary. Run tools/setup.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build/release --target zebdemo -j "$(nproc)"
build/release/tools/zebdemo/zebdemo --data data --out zebdemo-report "$@"
