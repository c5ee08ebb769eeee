#!/usr/bin/env bash
# CI's checked test runs, each built with clang in a folder of its own so that a finding names
# the run it came from:
#   address  build-asan: every test under AddressSanitizer and UndefinedBehaviorSanitizer (the
#            folder tools/fuzz.sh fuzzes in, so its libraries carry libFuzzer's coverage too)
#   thread   build-tsan: the threaded areas under ThreadSanitizer (jobs and threads, the event
#            bus, the product, windows and messages, the kernel's waits, the DDC/CI plug-in,
#            named pipes, the page bridge's server, the desktop partition, the presets and
#            application-sync plug-ins, whose job threads other plug-ins post to, the displays'
#            change events, the registry and files other processes share, the companion
#            service's pipes, sockets, processes and shared memory). Every test passes under it
#            but the Windows build's resource checks (which need that build); all of them took 3,124 test-seconds against 1,139 for the
#            areas run before this list grew (1,855 tests against 728), too much for CI's
#            budget on two cores, so it runs the areas where threads meet and that cost least.
#   tools/check-sanitizers.sh [address] [thread]     both when none is named
# CI runs every test in build-asan through tools/test.sh (MONOVUE_TEST_BUILD=checked), and only
# the thread run here. The first error a sanitizer finds ends the test that found it, and the
# test fails. CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL limit the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(address thread)
tools/install-dependencies.sh clang libclang-rt-14-dev lld

source tools/clang-build.sh
export_sanitizer_options

tsan_areas=(framework kernel window product ddcplugin app pipes bridge partition presets appsync displays display
  registry files service sockets processes memory)

run_tests() {
  ctest --test-dir "$1" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" "${@:2}"
}

for run in "${runs[@]}"; do
  start=$SECONDS
  case "$run" in
    address)
      echo "== AddressSanitizer and UndefinedBehaviorSanitizer: every test"
      configure_asan_build
      cmake --build "$asan_build"
      run_tests "$asan_build" ;;
    thread)
      echo "== ThreadSanitizer: ${tsan_areas[*]}"
      configure_clang_build build-tsan thread
      cmake --build build-tsan --target "${tsan_areas[@]/#/test_}"
      run_tests build-tsan -L "^($(IFS='|'; echo "${tsan_areas[*]}"))\$" ;;
    *) echo "usage: check-sanitizers.sh [address] [thread]" >&2; exit 2 ;;
  esac
  echo "== $run took $((SECONDS - start)) s"
done
