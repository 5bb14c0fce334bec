#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# in its own folder and runs every test through ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"
install_missing_packages

build="$root/build-sanitize"
# Line tables are all the sanitizers' reports need; full debug information only slows the
# compiler and the linker.
configure_build "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DORVI_SANITIZE=ON -DORVI_WERROR=ON
cmake --build "$build" -j "$(nproc)"
cd "$build"
# Most tests wait on the device's time-outs rather than compute: on a small machine run a few
# more side by side than there are cores (the timing tests still run one at a time).
jobs="$(nproc)"
[ "$jobs" -ge 4 ] || jobs=4
ctest --output-on-failure -j "$jobs" "$@"
