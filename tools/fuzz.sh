#!/usr/bin/env bash
# Fuzzes every target (or those named) with libFuzzer under ASan/UBSan for SECONDS_PER_TARGET
# seconds each (default 60), starting from fuzz/corpus/<name>/. The inputs found go to a scratch
# folder first; -merge=1 then adds to the corpus only those that reach new code, so the corpus
# stays small enough for CI to replay in every Sanitize run. Commit the merged corpus afterwards.
# A developer tool, not CI.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${SECONDS_PER_TARGET:-60}
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEB_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZEB_BUILD_TESTS=OFF >/dev/null
cmake --build build/fuzz -j "$(nproc)"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do n=$(basename "$f" _fuzz.cpp); names+=("$n"); done
fi
found=$(mktemp -d)
trap 'rm -rf "$found"' EXIT
for n in "${names[@]}"; do
  corpus="fuzz/corpus/$n"
  mkdir -p "$corpus" "$found/$n"
  echo "== fuzzing $n for ${seconds}s"
  "build/fuzz/fuzz/fuzz_$n" -max_total_time="$seconds" -print_final_stats=1 "$found/$n" "$corpus" \
    2>&1 | grep -E '^(stat::number_of_executed_units|stat::new_units_added|==[0-9]+==ERROR|SUMMARY)' \
    || true
  "build/fuzz/fuzz/fuzz_$n" -merge=1 "$corpus" "$found/$n" 2>&1 | grep -E '^MERGE-OUTER: [0-9]+ new files' \
    || true
done
