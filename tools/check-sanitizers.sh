#!/usr/bin/env bash
# CI's checked test runs, each built with clang in a folder of its own so that a finding names
# the run it came from:
#   build-asan  every test under AddressSanitizer and UndefinedBehaviorSanitizer (the folder
#               tools/fuzz.sh fuzzes in, so its libraries carry libFuzzer's coverage too)
#   build-tsan  the threaded areas under ThreadSanitizer (jobs and threads, the event bus, the
#               product, windows and messages, the kernel's waits, the DDC/CI plug-in, named
#               pipes and the page bridge's server)
# The first error a sanitizer finds ends the test that found it, and the test fails.
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL limit the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh clang libclang-rt-14-dev

source tools/clang-build.sh

tsan_areas=(framework kernel window product ddcplugin app pipes bridge)

run_tests() {
  ctest --test-dir "$1" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" "${@:2}"
}

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

echo "== AddressSanitizer and UndefinedBehaviorSanitizer: every test"
start=$SECONDS
configure_asan_build
cmake --build "$asan_build"
run_tests "$asan_build"
echo "== AddressSanitizer and UndefinedBehaviorSanitizer took $((SECONDS - start)) s"

echo "== ThreadSanitizer: ${tsan_areas[*]}"
start=$SECONDS
configure_clang_build build-tsan thread
cmake --build build-tsan --target "${tsan_areas[@]/#/test_}"
run_tests build-tsan -L "^($(IFS='|'; echo "${tsan_areas[*]}"))\$"
echo "== ThreadSanitizer took $((SECONDS - start)) s"
