#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in a release build without sanitizers in
# build-bench/, runs every one, prints one table and writes the raw results as JSON to
# build-bench/bench.json. Arguments go to every benchmark executable (for example
# --benchmark_filter=Crc). Without a display, the program's benchmark runs under xvfb-run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"
# The EQ curve's outside reference (scipy's sosfreqz) runs on the system's Python.
PACKAGES+=(python3-scipy)
install_missing_packages

build="$root/build-bench"
configure_build "$build" -DCMAKE_BUILD_TYPE=Release -DORVI_SANITIZE=OFF -DORVI_FUZZ=OFF \
    -DORVI_BUILD_TESTS=ON -DORVI_BENCH=ON
cmake --build "$build" --target benchmarks -j "${BENCH_BUILD_JOBS:-$(nproc)}"

results="$build/bench-results"
rm -rf "$results"
mkdir -p "$results"
for name in bench_crc bench_codec bench_link bench_firmware bench_program bench_eq bench_xml; do
    runner=()
    if [ "$name" = bench_program ] && [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        runner=(xvfb-run -a)
    fi
    echo "== $name"
    # Each case's console lines go to its log; the table below gathers them all.
    if ! "${runner[@]}" "$build/bin/$name" --benchmark_out="$results/$name.json" \
        --benchmark_out_format=json "$@" >"$results/$name.log" 2>&1; then
        echo "$name failed; its output:" >&2
        cat "$results/$name.log" >&2
        exit 1
    fi
done
echo
python3 "$root/bench/report.py" "$build/bench.json" "$results"/*.json
