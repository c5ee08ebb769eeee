#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. MONOVUE_DEBUG_INFO (full or
# lines) sets how much debug information the build carries.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMONOVUE_DEBUG_INFO="${MONOVUE_DEBUG_INFO:-full}" >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
