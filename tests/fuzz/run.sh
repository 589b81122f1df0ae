#!/bin/sh
# Runs every fuzz target of a LUNAVY_FUZZ build for a set time each and
# reports executions and crashes. Usage: run.sh BUILD_FOLDER [SECONDS]
# Each target starts from its committed corpus (tests/fuzz/corpus/<name>);
# new inputs go to BUILD_FOLDER/corpus/<name>, crash inputs to
# BUILD_FOLDER/crashes/<name>/ (add them to the committed corpus and a unit
# test once mended).
set -u
build=$1
seconds=${2:-60}
source=$(cd "$(dirname "$0")" && pwd)
status=0
# The font, GLib and ICU caches live as long as the process, as in the tests.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$source/../lsan.supp}"
for target in "$build"/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target" | sed 's/^fuzz_//')
    work="$build/corpus/$name"
    crashes="$build/crashes/$name"
    mkdir -p "$work" "$crashes"
    log="$build/$name.log"
    "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$crashes/" \
        "$work" "$source/corpus/$name" >"$log" 2>&1
    code=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    found=$(find "$crashes" -type f | wc -l)
    printf '%-14s %12s executions  %s crash inputs  (exit %s, log %s)\n' "$name" "${runs:-?}" "$found" "$code" "$log"
    if [ "$code" -ne 0 ] || [ "$found" -ne 0 ]; then
        status=1
    fi
done
exit $status
