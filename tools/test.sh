#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. MONOVUE_DEBUG_INFO (full or
# lines) sets how much debug information the build carries, MONOVUE_OPTIMIZE (full or light) how
# hard the compiler optimises, CTEST_PARALLEL_LEVEL how many tests run at once (one per core by
# default).
# MONOVUE_TEST_BUILD=checked builds and runs them instead under AddressSanitizer and
# UndefinedBehaviorSanitizer with clang, in the checked runs' folder build-asan: CI's way, which
# tests everything once, with the sanitizers, rather than building it twice.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh
case "${MONOVUE_TEST_BUILD:-plain}" in
  plain)
    build=build
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMONOVUE_DEBUG_INFO="${MONOVUE_DEBUG_INFO:-full}" \
      -DMONOVUE_OPTIMIZE="${MONOVUE_OPTIMIZE:-full}" >/dev/null ;;
  checked)
    tools/install-dependencies.sh clang libclang-rt-14-dev lld
    source tools/clang-build.sh
    build=$asan_build
    configure_asan_build
    export_sanitizer_options ;;
  *) echo "MONOVUE_TEST_BUILD is plain or checked, not $MONOVUE_TEST_BUILD" >&2; exit 2 ;;
esac
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
