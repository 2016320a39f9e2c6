#!/bin/sh
# Measures a whole level-8 run of the program on one hour at 128 Hz against
# the floor of merely reading the same file: the awk one-liner
#
#   awk '{a+=$2;b+=$3;c+=$4;d+=$5;e+=$6} END{print a,b,c,d,e}' hour.kff
#
# Both are run side by side, one after the other in each round (their order
# swapped from round to round, so that a slow spell of a shared machine
# falls on both alike), and the script prints the median wall time of each,
# the median of the per-round ratios program/awk and the peak memory of each.
# Run it by hand on a quiet machine; it is not a test.
#
#   tools/ratio_run.sh [ROUNDS [PROGRAM]]   (default: 7 rounds, bin/tervok_Kelvanor)
#
# The run takes the answers of tools/time_run.sh and tools/snapshot_runs.sh
# (windows of 2048 points over 59.5 minutes, level 8). The one-hour file
# (about 37 MB) is written once by the generator into
# ${TERVOK_HOUR_DIR:-/tmp/tervok_hour} and reused, as by tools/snapshot_runs.sh.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-7}
program=${2:-$repo/bin/tervok_Kelvanor}
case $program in /*) ;; *) program=$(pwd)/$program ;; esac
case $rounds in '' | *[!0-9]* | 0) echo "ROUNDS must be a whole number above 0" >&2; exit 1 ;; esac
[ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 1; }
hour_dir=${TERVOK_HOUR_DIR:-/tmp/tervok_hour}
mkdir -p "$hour_dir"
[ -f "$hour_dir/hour.kff" ] || python3 "$repo/tools/make_kff.py" hour "$hour_dir"

work=$(mktemp -d "${TMPDIR:-/tmp}/tervok_ratio.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$hour_dir/SYNTH_MAG1.cal" "$work/"
ln -s "$hour_dir/hour.kff" "$work/hour.kff"
printf 'hour.kff\n.\n2000 09 24\n15 10 50\n59.5\n2048\n1\n0.3\n0.1\n0.2 0\n8\n' > "$work/answers"

# Runs one command in the work folder and appends "seconds peak_kB" to $1:
# the wall time from the clock in nanoseconds, the peak resident memory
# from /usr/bin/time.
timed() {
  into=$1
  shift
  start=$(date +%s%N)
  (cd "$work" && /usr/bin/time -f '%M' -o "$work/peak" "$@")
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 )) $(cat "$work/peak")" >> "$into"
}
run_program() { timed "$work/program.times" sh -c '"$0" < answers > stdout 2> stderr' "$program"; }
run_awk() {
  timed "$work/awk.times" awk '{a+=$2;b+=$3;c+=$4;d+=$5;e+=$6} END{print a,b,c,d,e}' hour.kff \
    > /dev/null
}

# One untimed run of each first, so that the file is in the page cache.
run_program
run_awk
rm -f "$work/program.times" "$work/awk.times"
round=1
while [ "$round" -le "$rounds" ]; do
  if [ $((round % 2)) -eq 1 ]; then run_program; run_awk; else run_awk; run_program; fi
  round=$((round + 1))
done
grep -q '^STOP' "$work/stderr" || { echo "the program did not end normally:" >&2; cat "$work/stderr" >&2; exit 1; }

paste "$work/program.times" "$work/awk.times" | awk -v rounds="$rounds" '
  function median(v, n,    i, j, t) {
    for (i = 2; i <= n; i++) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { p[NR] = $1 / 1e6; pm[NR] = $2; a[NR] = $3 / 1e6; am[NR] = $4; r[NR] = $1 / $3 }
  END {
    printf "rounds %d, paired, medians:\n", NR
    printf "  program  %.3f s, peak memory %d kB\n", median(p, NR), median(pm, NR)
    printf "  awk      %.3f s, peak memory %d kB\n", median(a, NR), median(am, NR)
    printf "  ratio program/awk %.2f (per round: median; of the median times: %.2f)\n",
      median(r, NR), median(p, NR) / median(a, NR)
  }'
