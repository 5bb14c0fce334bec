#!/usr/bin/env bash
# Installs what is missing, builds and starts the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"
install_missing_packages

build="$root/build"
configure_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"

program="$build/app/OrviQuil"
if [ ! -x "$program" ]; then
    echo "Everything is built; there is no program to start yet."
    exit 0
fi
exec "$program" "$@"
