#!/usr/bin/env bash
# CI's fuzzing: every fuzz target of fuzz/ is built with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, in the sanitizer run's folder build-asan, which
# tools/check-sanitizers.sh has mostly built already), replays its seeds and kept inputs, then
# fuzzes for a fixed time from its seeds (MONOVUE_FUZZ_SECONDS, 60 by default), all targets at
# once. An input that makes a target fail (crash, sanitizer error, leak, time-out) is kept in
# fuzz/regressions/<target>/, where the target's replay test runs it from then on, is printed
# in base64 for a log-only CI, and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh clang libclang-rt-14-dev lld
source tools/clang-build.sh
seconds=${MONOVUE_FUZZ_SECONDS:-60}
build=$asan_build
start=$SECONDS

configure_asan_build
mapfile -t targets <"$build/fuzz/targets.txt"
cmake --build "$build" --target "${targets[@]}"

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
echo "== replaying the seeds and kept inputs"
ctest --test-dir "$build" --output-on-failure -L '^fuzz$'

# fuzz_one <target>: fuzzes from a fresh copy of the seeds; a failing input goes to
# fuzz/regressions/<target>/.
fuzz_one() {
  local target=$1 work="$build/fuzz/work/$1"
  rm -rf "$work" && mkdir -p "$work/corpus" "$work/found"
  xargs -d '\n' cp -t "$work/corpus" <"$build/fuzz/$target.seeds"
  local dictionary=()
  [ -f "fuzz/$target.dict" ] && dictionary=(-dict="fuzz/$target.dict")
  if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/found/" "${dictionary[@]}" "$work/corpus" >"$work/log" 2>&1; then
    echo "$target: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$') inputs, no failure"
    return 0
  fi
  echo "== $target FAILED"
  # From the finding on (a sanitizer's report, libFuzzer's time-out or memory alarm).
  sed -n '/ERROR: \|runtime error: \|ALARM: \|out-of-memory/,$p' "$work/log" | head -n 80
  mkdir -p "fuzz/regressions/$target"
  for input in "$work/found"/*; do
    [ -f "$input" ] || continue
    cp "$input" "fuzz/regressions/$target/"
    echo "kept as fuzz/regressions/$target/$(basename "$input"); base64:"
    base64 "$input" | head -c 65536
    echo
  done
  return 1
}

echo "== fuzzing each target for $seconds s"
pids=()
for target in "${targets[@]}"; do
  fuzz_one "$target" >"$build/fuzz/$target.report" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  wait "${pids[$i]}" || failed=1
  cat "$build/fuzz/${targets[$i]}.report"
done
echo "== fuzzing took $((SECONDS - start)) s"
exit $failed
