#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program on the simulated machine
# (the embedded default one unless MONOVUE_MACHINE names a description file).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target monovue
exec build/app/monovue "$@"
