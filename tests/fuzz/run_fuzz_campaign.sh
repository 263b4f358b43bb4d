#!/usr/bin/env bash
# Runs libFuzzer campaigns, two at a time, each in its own folder under WORK (default
# /tmp/lumbrisk-fuzz) so that the fuzzer's log (fuzz-0.log) and new inputs stay apart:
#   tests/fuzz/run_fuzz_campaign.sh build-fuzz 120 tiff_reader bmp_reader psp_reader
# The build folder is configured afresh (clang, -DLUMBRISK_FUZZ=ON) and the named fuzzers are
# rebuilt from clean first, so a fuzz build that no longer compiles stops the campaign at once
# (ccache keeps the rebuild short). The seed corpora are read, never written; crashes, leaks,
# timeouts and allocations above 400 MB (no input of a few KB needs that much) land in
# WORK/<target>/ as crash-*, oom-*...
set -euo pipefail
build=${1:?build folder}
seconds=${2:?seconds per target}
shift 2
here="$(cd "$(dirname "$0")" && pwd)"
source_tree="$(cd "$here/../.." && pwd)"
work=${WORK:-/tmp/lumbrisk-fuzz}

targets=()
for target in "$@"; do targets+=("${target}_fuzzer"); done
cmake --fresh -S "$source_tree" -B "$build" -DLUMBRISK_FUZZ=ON -DLUMBRISK_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --clean-first -j"$(nproc)" --target "${targets[@]}"

run() {
  local target=$1 extra=()
  [[ $target == pcd_reader ]] && extra=(-max_len=4096)  # the pack's head (pcd_reader_fuzz.cpp)
  mkdir -p "$work/$target/new"
  (cd "$work/$target" &&
     nice -n 10 "$build/tests/fuzz/${target}_fuzzer" -jobs=1 -max_total_time="$seconds" -malloc_limit_mb=400 \
       -timeout=10 "${extra[@]}" -artifact_prefix="$work/$target/" new "$here/corpus/$target" >run.log 2>&1 || true)
  echo "$target: $(grep -E 'Done|ERROR|SUMMARY' "$work/$target/fuzz-0.log" | head -n 3 | tr '\n' ' ')"
}

build=$(cd "$build" && pwd)
while (($#)); do
  run "$1" &
  if (($# > 1)); then run "$2" & shift; fi
  shift
  wait
done
