#!/usr/bin/env bash
# CI's checked test runs, each built with clang in a folder of its own so that a finding names
# the run it came from:
#   build-asan  every test under AddressSanitizer and UndefinedBehaviorSanitizer
#   build-tsan  the threaded areas under ThreadSanitizer (jobs and threads, the event bus, the
#               product, windows and messages, the kernel's waits, the DDC/CI plug-in)
# The first error a sanitizer finds ends the test that found it, and the test fails.
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL limit the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh clang libclang-rt-14-dev

tsan_areas=(framework kernel window product ddcplugin app)

configure() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DMONOVUE_SANITIZE="$2" >/dev/null
}
run_tests() {
  ctest --test-dir "$1" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" "${@:2}"
}

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

echo "== AddressSanitizer and UndefinedBehaviorSanitizer: every test"
start=$SECONDS
configure build-asan "address;undefined"
cmake --build build-asan
run_tests build-asan
echo "== AddressSanitizer and UndefinedBehaviorSanitizer took $((SECONDS - start)) s"

echo "== ThreadSanitizer: ${tsan_areas[*]}"
start=$SECONDS
configure build-tsan thread
cmake --build build-tsan --target "${tsan_areas[@]/#/test_}"
run_tests build-tsan -L "^($(IFS='|'; echo "${tsan_areas[*]}"))\$"
echo "== ThreadSanitizer took $((SECONDS - start)) s"
