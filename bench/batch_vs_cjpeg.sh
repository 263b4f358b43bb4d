#!/usr/bin/env bash
# The command-line batch against a shell loop of `djpeg | cjpeg` on 50 photo-like JPEG files
# of 6, 8 and 12 megapixels, re-encoded at one fixed level. The loop is given the quantization
# tables, sampling factors and Huffman optimization that the program's results carry, so both
# sides write the same kind of file. Reports the ratio of wall times (program / loop, best of
# two runs each) and the program's peak memory on 10 and on 50 files, which stays flat when
# only one picture is held at a time.
#
# Usage: bench/batch_vs_cjpeg.sh <program> [data folder (default build/bench-data)]
# BENCH_BATCH_FILES sets the number of files; BENCH_BATCH_SMOKE=1 makes them tiny, for the
# smoke run of the test suite.
set -euo pipefail
program=$(realpath "$1")
data=${2:-build/bench-data}
count=${BENCH_BATCH_FILES:-50}
smoke=${BENCH_BATCH_SMOKE:-0}
python=/usr/bin/python3
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$data"
data=$(realpath "$data")
sources="$data/sources-$count-$smoke"

# --- Sources: six distinct scenes, the others lossless mirror images of them. ---------------
if [ ! -f "$sources/done" ]; then
  rm -rf "$sources"
  mkdir -p "$sources"
  echo "Making $count photo-like source pictures in $sources ..."
  if [ "$smoke" = 1 ]; then sizes=("320 240" "256 192" "200 150"); else sizes=("3000 2000" "3264 2448" "4000 3000"); fi
  for index in 0 1 2 3 4 5; do
    # shellcheck disable=SC2086  # each entry is a width and a height
    "$python" "$here/make_photo.py" "$sources/base$index.jpg" ${sizes[index % 3]} 10 0.15
  done
  for ((n = 0; n < count; n++)); do
    base="$sources/base$((n % 6)).jpg"
    name=$(printf '%s/photo%03d.jpg' "$sources" "$n")
    case $(( (n / 6) % 3 )) in
      0) cp "$base" "$name" ;;
      1) jpegtran -flip horizontal -outfile "$name" "$base" ;;
      2) jpegtran -flip vertical -outfile "$name" "$base" ;;
    esac
  done
  rm -f "$sources"/base*.jpg
  touch "$sources/done"
fi

source "$here/common.bash"

probe_tables "$sources/photo000.jpg"

run_loop() {
  rm -rf "$work/loop"; mkdir -p "$work/loop"
  measure bash -ec 'for f in "$1"/photo*.jpg; do djpeg "$f" | cjpeg -qtables "$2" -qslots "$5" -sample "$3" -optimize -outfile "$4/$(basename "$f")"; done' \
    _ "$sources" "$work/qtables.txt" "$sampling" "$work/loop" "$qslots"
}

best() { sort -n | head -1; }
program_times=(); loop_times=()
for round in 1 2; do
  line=$(run_program "$sources/photo*.jpg" "$work/program")
  read -r seconds _ kilobytes <<< "$line"
  program_times+=("$seconds"); program_peak=$kilobytes
  line=$(run_loop)
  read -r seconds _ kilobytes <<< "$line"
  loop_times+=("$seconds"); loop_peak=$kilobytes
done
program_best=$(printf '%s\n' "${program_times[@]}" | best)
loop_best=$(printf '%s\n' "${loop_times[@]}" | best)
peak10="(fewer than 10 files)"
if [ "$count" -ge 10 ]; then
  line=$(run_program "$sources/photo00?.jpg" "$work/program10")
  read -r _ _ peak10 <<< "$line"
fi

size_program=$(du -sb "$work/program" | cut -f1)
size_loop=$(du -sb "$work/loop" | cut -f1)
echo "batch_vs_cjpeg: $count files, level 25, sampling $sampling"
echo "  program wall ${program_best} s (runs: ${program_times[*]}), loop wall ${loop_best} s (runs: ${loop_times[*]})"
awk -v a="$program_best" -v b="$loop_best" 'BEGIN { printf "  wall-time ratio program/loop: %.2f; throughput program/loop: %.2f (goal >= 1.7 on 2 cores)\n", a / b, b / a }'
echo "  program peak memory KiB: ${peak10} on 10 files, ${program_peak} on $count files (loop: ${loop_peak})"
echo "  output bytes: program ${size_program}, loop ${size_loop}"
