# Shared by the from-outside benchmarks (sourced): a scratch folder with its own settings and a
# fixed-level profile, the measurement of whole processes, the program's batch run, and the
# tables and sampling the program writes, for cjpeg. Needs `program`, `python` and `here`.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
printf '[ Quorvane Lumbrisk ]\r\n[ Compression Profile ]\r\n\r\nVersion=7\r\n[ Main ]\r\n\r\nLumCompressionLevel=25\r\nChromCompressionLevel=25\r\nProgressiveEncoding=0\r\nKeepJPEGDataMask=0\r\nComments=\r\n' > "$work/bench.vxp"

# Wall seconds, CPU seconds and peak resident kilobytes of one command and what it waits for.
measure() {
  "$python" -c '
import resource, subprocess, sys, time
start = time.monotonic()
status = subprocess.call(sys.argv[1:], stdout=subprocess.DEVNULL)
seconds = time.monotonic() - start
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{seconds:.3f} {usage.ru_utime + usage.ru_stime:.3f} {usage.ru_maxrss}")
sys.exit(status)' "$@"
}

run_program() {  # <mask> <output folder>
  rm -rf "$2"; mkdir -p "$2"
  measure "$program" /cmdlineproc "$work/log.txt" "$work/bench.vxp" "$1" "$2"
  grep -q '^OK!' "$work/log.txt" || { echo "batch failed:" >&2; cat "$work/log.txt" >&2; exit 1; }
}

# Sets `sampling` and `qslots` and writes $work/qtables.txt from the program's result of <photo>.
probe_tables() {
  run_program "$1" "$work/probe" > /dev/null
  local line
  line=$("$python" "$here/jpeg_tables.py" "$work/probe/$(basename "${1%.*}").jpg" "$work/qtables.txt")
  read -r sampling qslots <<< "$line"
}
