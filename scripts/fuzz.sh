#!/usr/bin/env bash
# Builds the fuzz targets with libFuzzer in build-fuzz/ and runs each on its corpus.
#   ./scripts/fuzz.sh [seconds]      seconds per target (default 60)
# Environment: FUZZ_JOBS targets run side by side (default 1, at most 3); FUZZ_TARGETS a
# space-separated subset (names without the fuzz_ prefix). Each target gets the largest input its
# reader meets (options_for), a dictionary where fuzz/dict has one, 2 s per input and 1 GiB of
# memory: a reader that needs more on one input is a finding. New inputs the fuzzer finds are kept
# in build-fuzz/fuzz-work/<target>/corpus; crashing, hanging or leaking inputs are saved in
# build-fuzz/fuzz-work/<target>/ as crash-*, timeout-*, leak-* or oom-*. The seed corpora in
# fuzz/corpus are read, never written.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
jobs="${FUZZ_JOBS:-1}"
if [ "$jobs" -gt 3 ]; then
    jobs=3
fi
source "$root/scripts/packages.sh"

PACKAGES+=(clang-14 libclang-rt-14-dev)
install_missing_packages

build="$root/build-fuzz"
configure_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVI_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14
cmake --build "$build" --target fuzz_targets -j "${FUZZ_BUILD_JOBS:-3}"

targets="${FUZZ_TARGETS:-$(cd "$root/fuzz/corpus" && ls)}"
work="$build/fuzz-work"
mkdir -p "$work"

# Largest input and dictionary per target: frames and reports a few KB, files and documents 1 MB.
options_for()
{
    local name="$1"
    local maxLen=8192
    local dict=""
    case "$name" in
        xmlreader | versiontext | parametertree | documentread | speakerdb)
            maxLen=1048576
            dict=xml
            ;;
        versioncheck)
            maxLen=262144
            dict=xml
            ;;
        firmwareimage | firmwareupload)
            maxLen=1048576
            ;;
        settings)
            maxLen=65536
            dict=settings
            ;;
        monitor | rawdatatext)
            maxLen=65536
            ;;
    esac
    echo "-max_len=$maxLen"
    if [ -n "$dict" ]; then
        echo "-dict=$root/fuzz/dict/$dict.dict"
    fi
}

run_target()
{
    local name="$1"
    local dir="$work/$name"
    mkdir -p "$dir/corpus"
    # Findings of an earlier run were reported then; this run reports its own.
    rm -f "$dir"/crash-* "$dir"/timeout-* "$dir"/leak-* "$dir"/oom-*
    echo "== fuzz_$name: ${seconds}s"
    # Each leaves its log in $dir/fuzz.log; the last status lines give exec/s, cov and ft.
    # libFuzzer checks every input for leaks itself; the check at exit would only find what the
    # GUI application object keeps until the process ends.
    (
        cd "$dir"
        ASAN_OPTIONS="detect_leaks=1:allocator_release_to_os_interval_ms=-1" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0:leak_check_at_exit=0" \
        QT_QPA_PLATFORM=offscreen \
            "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=2 -rss_limit_mb=1024 \
            $(options_for "$name") -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" "$root/fuzz/corpus/$name" \
            >"$dir/fuzz.log" 2>&1
    )
}

running=0
for name in $targets; do
    run_target "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait || true

# A run that ended on a finding has no "Done" line and leaves an input behind. The table gives
# per target the inputs per second, the coverage (edges and features), the corpus (inputs and
# size) and the findings left in its folder.
# The table is also kept in $work/table.txt.
row()
{
    printf '%-16s %10s %8s %8s %16s %s\n' "$@" | tee -a "$work/table.txt"
}
rm -f "$work/table.txt"
failed=()
row target inputs/s edges features corpus findings
for name in $targets; do
    log="$work/$name/fuzz.log"
    summary="$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)"
    rate="$(grep -E 'stat::average_exec_per_sec' "$log" | awk '{print $2}' | tail -n 1 || true)"
    cov="$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$summary")"
    ft="$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$summary")"
    corp="$(sed -nE 's/.* corp: ([0-9]+\/[0-9]+[a-zA-Z]*).*/\1/p' <<<"$summary")"
    findings="$(find "$work/$name" -maxdepth 1 \( -name 'crash-*' -o -name 'timeout-*' \
        -o -name 'leak-*' -o -name 'oom-*' \) | wc -l)"
    row "$name" "${rate:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$findings"
    if ! grep -qE '^Done [0-9]+ runs' "$log" || [ "$findings" -ne 0 ]; then
        failed+=("$name")
    fi
done
if [ ${#failed[@]} -ne 0 ]; then
    echo "Failed: ${failed[*]} (inputs and logs in $work)" >&2
    exit 1
fi
echo "Every target ran ${seconds}s without a finding."
