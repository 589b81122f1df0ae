#!/bin/sh
# Runs the benchmark programs of a Release build folder and prints the ratio
# table of bench/pairs.txt (bench/README.md says how to read it).
#
#   bench/run.sh BUILD_FOLDER
#
# Each program runs once, its benchmarks' repetitions interleaved at random,
# so each pair's two sides share the machine's moods. Its JSON output goes to
# BUILD_FOLDER/bench-results/bench_<name>.json and its console to
# bench_<name>.txt there; the table is printed and written as JSON to
# BUILD_FOLDER/bench-ratios.json, with the load average before and after.
#
# BENCH_REPETITIONS (default 7) and BENCH_MIN_TIME (seconds a repetition runs
# at least, default 0.1; benchmarks that set their own keep theirs) tune the
# run; BENCH_PROGRAMS="foundation_store text_measure" runs only those.
set -u
build=${1:?usage: bench/run.sh BUILD_FOLDER}
repetitions=${BENCH_REPETITIONS:-7}
min_time=${BENCH_MIN_TIME:-0.1}
here=$(cd "$(dirname "$0")" && pwd)
results="$build/bench-results"
mkdir -p "$results"

# A little ahead of other work on the machine when we may (as root), else as we are.
priority=""
if [ "$(nice -n -5 nice 2>/dev/null)" = "$(( $(nice) - 5 ))" ]; then
    priority="nice -n -5"
fi

if [ -n "${BENCH_PROGRAMS:-}" ]; then
    programs=""
    for name in $BENCH_PROGRAMS; do
        programs="$programs $build/bench/bench_$name"
    done
else
    programs=$(ls "$build"/bench/bench_* 2>/dev/null)
fi

load_before=$(uptime)
failed=0
for program in $programs; do
    name=$(basename "$program")
    rm -f "$results/$name.json" "$results/$name.txt"
    start=$(date +%s)
    if $priority "$program" --benchmark_enable_random_interleaving=true \
        --benchmark_repetitions="$repetitions" --benchmark_min_time="$min_time" \
        --benchmark_display_aggregates_only=true \
        --benchmark_out="$results/$name.json" --benchmark_out_format=json >"$results/$name.txt" 2>&1; then
        echo "== $name: $(( $(date +%s) - start )) s"
    else
        echo "== $name FAILED after $(( $(date +%s) - start )) s; the end of $results/$name.txt:"
        tail -n 5 "$results/$name.txt"
        rm -f "$results/$name.json"
        failed=1
    fi
done
load_after=$(uptime)

echo
echo "load before: $load_before"
echo "load after:  $load_after"
echo "${priority:-as it is} (repetitions $repetitions, at least $min_time s each)"
printf '%s\n%s\n' "$load_before" "$load_after" >"$results/load.txt"
"$build/tools/bench_ratios/bench_ratios" "$here/pairs.txt" "$results" "$build/bench-ratios.json" || failed=1
exit $failed
