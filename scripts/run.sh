#!/usr/bin/env bash
# Installs what is missing, builds the program and the libraries it loads (no test program) and
# starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"
install_missing_packages

build="$root/build"
configure_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target orvi-quil

exec "$build/bin/orvi-quil" "$@"
